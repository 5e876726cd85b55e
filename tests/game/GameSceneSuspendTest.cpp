#include "TablePlay.h"

namespace table_testing {
namespace {

namespace SK = SettingsKeys;

class SuspendTest : public PlayFixture {};

// Until suspended games are kept, a stored record is dropped and a full game dealt, so a new
// table is never empty.
TEST_F(SuspendTest, AStoredRecordIsClearedAndANewGameDealt) {
    SK::write(SK::existpause, true);
    SK::write(SK::pause, "{\"lines\":[],\"clear\":1}");
    SK::flush();
    startScene();
    scratch.restart();
    EXPECT_FALSE(SK::read(SK::existpause));
    EXPECT_EQ(SK::read(SK::pause), "");

    std::size_t tableau = 0;
    for (const CardList& pile : table->getLines()) {
        tableau += pile.size();
    }
    std::size_t home = 0;
    for (const CardList& pile : table->getHomecells()) {
        home += pile.size();
    }
    EXPECT_EQ(tableau + home, 28u);
    EXPECT_EQ(table->getDeck().size(), 24u);
    EXPECT_FALSE(table->isClear());
}

} // namespace
} // namespace table_testing
