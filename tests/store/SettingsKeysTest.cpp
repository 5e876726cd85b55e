#include "store/SettingsKeys.h"

#include "ScratchStore.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>

namespace {

using store_testing::ScratchStore;

TEST(SettingsKeysTest, FreshInstallationReadsTheDefaults) {
    ScratchStore scratch;
    // Draw-one, time, moves, automatic moves and sound on, no deck button, stock on the right,
    // background 1, card back 2, menu panel closed, no suspended game.
    EXPECT_FALSE(SettingsKeys::read(SettingsKeys::draw3));
    EXPECT_TRUE(SettingsKeys::read(SettingsKeys::showtime));
    EXPECT_TRUE(SettingsKeys::read(SettingsKeys::showscore));
    EXPECT_TRUE(SettingsKeys::read(SettingsKeys::enableautomove));
    EXPECT_TRUE(SettingsKeys::read(SettingsKeys::enablesound));
    EXPECT_FALSE(SettingsKeys::read(SettingsKeys::usedeckbutton));
    EXPECT_EQ(SettingsKeys::read(SettingsKeys::deckpos), 0);
    EXPECT_EQ(SettingsKeys::read(SettingsKeys::bgnum), 1);
    EXPECT_EQ(SettingsKeys::read(SettingsKeys::uranum), 2);
    EXPECT_FALSE(SettingsKeys::read(SettingsKeys::menu_up));
    EXPECT_FALSE(SettingsKeys::read(SettingsKeys::existpause));
    EXPECT_EQ(SettingsKeys::read(SettingsKeys::pause), "");
    EXPECT_EQ(SettingsKeys::read(SettingsKeys::alltime), 0.0f);
    for (bool draw3 : {false, true}) {
        SCOPED_TRACE(draw3);
        EXPECT_EQ(SettingsKeys::read(SettingsKeys::playcount, draw3), 0);
        EXPECT_EQ(SettingsKeys::read(SettingsKeys::wincount, draw3), 0);
        EXPECT_EQ(SettingsKeys::read(SettingsKeys::totalmove, draw3), 0);
        EXPECT_EQ(SettingsKeys::read(SettingsKeys::avemove, draw3), 0);
        EXPECT_EQ(SettingsKeys::read(SettingsKeys::besttime, draw3), 5999.0f);
        EXPECT_EQ(SettingsKeys::read(SettingsKeys::avetime, draw3), 5999.0f);
        EXPECT_EQ(SettingsKeys::read(SettingsKeys::bestmove, draw3), 999);
    }
}

TEST(SettingsKeysTest, ModeKeysNameTheDrawMode) {
    EXPECT_EQ(SettingsKeys::forMode(SettingsKeys::playcount.name, false), "playcount0");
    EXPECT_EQ(SettingsKeys::forMode(SettingsKeys::besttime.name, true), "besttime1");
    EXPECT_EQ(SettingsKeys::forMode(SettingsKeys::alltime.name, true), "alltime");
}

TEST(SettingsKeysTest, ModesAreIndependentAndSurviveARestart) {
    ScratchStore scratch;
    SettingsKeys::write(SettingsKeys::wincount, true, 4);
    SettingsKeys::write(SettingsKeys::besttime, true, 100.5f);
    SettingsKeys::write(SettingsKeys::deckpos, 1);
    SettingsKeys::flush();
    scratch.restart();

    EXPECT_EQ(SettingsKeys::read(SettingsKeys::wincount, true), 4);
    EXPECT_EQ(SettingsKeys::read(SettingsKeys::besttime, true), 100.5f);
    EXPECT_EQ(SettingsKeys::read(SettingsKeys::deckpos), 1);
    // The draw-one statistics are untouched, and the store holds the keys under their own names.
    EXPECT_EQ(SettingsKeys::read(SettingsKeys::wincount, false), 0);
    EXPECT_EQ(SettingsKeys::read(SettingsKeys::besttime, false), 5999.0f);
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("wincount1"), 4);
}

// The settings file is outside input: a count or a time never reads negative, and a count too
// big for an int saturates rather than falling back to its default.
TEST(SettingsKeysTest, StatisticsReadFromAnEditedFileAreNeverNegative) {
    ScratchStore scratch;
    std::ofstream(scratch.path() + "/settings.json") << R"({
        "wincount0": -1, "playcount0": 2147483647, "totalmove0": 2147483648,
        "avemove0": -3000000000, "bestmove0": -0.5, "wincount1": 12, "bestmove1": "x",
        "besttime0": -2.5, "avetime0": -1, "besttime1": 100.5, "alltime": -60
    })";
    scratch.restart();
    namespace SK = SettingsKeys;
    EXPECT_EQ(SK::read(SK::wincount, false), 0);
    EXPECT_EQ(SK::read(SK::playcount, false), INT_MAX);
    EXPECT_EQ(SK::read(SK::totalmove, false), INT_MAX);
    EXPECT_EQ(SK::read(SK::avemove, false), 0);
    EXPECT_EQ(SK::read(SK::bestmove, false), 0);
    EXPECT_EQ(SK::read(SK::wincount, true), 12);
    EXPECT_EQ(SK::read(SK::bestmove, true), 999); // a text: the default
    EXPECT_EQ(SK::read(SK::besttime, false), 0.0f);
    EXPECT_EQ(SK::read(SK::avetime, false), 0.0f);
    EXPECT_EQ(SK::read(SK::besttime, true), 100.5f);
    EXPECT_EQ(SK::read(SK::alltime), 0.0f);
}

// The result board reads an absent best time and move count as 0, not as the sentinels; a stored
// value wins over either default, and an edited one is still never negative.
TEST(SettingsKeysTest, ModeKeyReadsWithTheCallersDefault) {
    ScratchStore scratch;
    namespace SK = SettingsKeys;
    EXPECT_EQ(SK::read(SK::besttime, false, 0.0f), 0.0f);
    EXPECT_EQ(SK::read(SK::bestmove, false, 0), 0);
    SK::write(SK::besttime, false, 100.5f);
    SK::write(SK::bestmove, false, 80);
    SK::write(SK::bestmove, true, -4);
    EXPECT_EQ(SK::read(SK::besttime, false, 0.0f), 100.5f);
    EXPECT_EQ(SK::read(SK::bestmove, false, 0), 80);
    EXPECT_EQ(SK::read(SK::bestmove, true, 7), 0);
    EXPECT_EQ(SK::read(SK::besttime, true, 0.0f), 0.0f);
    // The key's own default is unchanged for every other reader.
    EXPECT_EQ(SK::read(SK::besttime, true), 5999.0f);
}

} // namespace
