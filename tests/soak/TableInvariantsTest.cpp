// The soak's checker on hand-made tables: a sound table passes, and each broken invariant is
// named.
#include "TableInvariants.h"

#include "../game/TablePlay.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

namespace soak {
namespace {

using table_testing::PlayFixture;

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

// Builds tables from a picture with one line per pile and face-down cards in brackets. The checker
// counts the whole pack, so a picture that names a few cards has to be filled up to 52; otherwise
// even a sound one would be reported for missing cards.
class TableInvariantsTest : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        // Automatic moves off: the hand-made tables stay as they are made.
        restartWith(false, false, false);
        settle();
        // The cases expect move numbers that start at 0, so a leftover move would shift the
        // counter in their messages.
        ASSERT_EQ(table->getHistoryCount(), 0);
    }

    // The picture with every card it does not name added to the stock, face down.
    void setWholeTable(const std::string& picture, const std::set<std::string>& leaveOut = {}) {
        std::set<std::string> named;
        std::string word;
        // The added newline ends the last word. Brackets, colons and spaces end words too, so [c4]
        // is entered as c4; pile names get in as well but match no card code.
        for (char c : picture + "\n") {
            if (std::isalnum(static_cast<unsigned char>(c))) {
                word += c;
            } else {
                named.insert(word);
                word.clear();
            }
        }
        std::string stock = "stock:";
        for (const char* suit : {"d", "c", "h", "s"}) {
            for (int v = 1; v <= 13; ++v) {
                const std::string code = suit + std::to_string(v);
                // A card in leaveOut lands in no pile at all, which is how a case gets a pack of
                // 51.
                if (!named.contains(code) && !leaveOut.contains(code)) {
                    stock += " [" + code + "]";
                }
            }
        }
        // The stock line is joined on directly, so a picture with any piles must end in a newline.
        setTable(picture + stock + "\n");
    }
};

TEST_F(TableInvariantsTest, ASoundTableHasNoFaultsAndEachBrokenInvariantIsNamed) {
    struct Case {
        const char* name;
        const char* picture;
        // Applied once the table is built, for faults such as a wrong line number or history
        // entry; null where the picture alone makes the case.
        std::function<void(TableInvariantsTest&)> spoil;
        const char* fault; // empty: none
        std::set<std::string> leaveOut = {};
    };
    const Case cases[] = {
        {"a sound table", "0: [c4] h8 s7\n1: s13\nwaste: d2 c2\n10: d1\n11: c1\n", nullptr, ""},
        {"a card twice", "0: h1\n1: h1\n", nullptr, "h1 is on the table twice"},
        {"a card missing",
         "0: h1\n",
         nullptr,
         "the piles hold 51 cards, 51 of them distinct",
         {"s13"}},
        {"a card naming another pile", "0: h1\n",
         [](TableInvariantsTest& t) { t.card("h1")->setLine(3); }, "0: h1 names line 3"},
        {"a face-up card in the stock", "",
         [](TableInvariantsTest& t) { t.table->getDeck().back()->setSide(false); }, "lies face up"},
        {"a face-down card in the waste", "waste: d2\n",
         [](TableInvariantsTest& t) { t.card("d2")->setSide(true); }, "waste: [d2] lies face down"},
        {"a face-down top card", "0: [h5]\n", nullptr, "0: the top card [h5] lies face down"},
        {"a run out of sequence", "0: [c4] h8 s6\n", nullptr, "0: s6 does not go on h8"},
        {"a run of one colour", "2: h8 d7\n", nullptr, "2: d7 does not go on h8"},
        {"a foundation of the wrong suit", "10: c1\n", nullptr,
         "10: c1 at height 1 of the foundation of suit 0"},
        {"a foundation with a gap", "11: c1 c3\n", nullptr,
         "11: c3 at height 2 of the foundation of suit 1"},
        {"a move recorded past the counter", "0: h1\n",
         [](TableInvariantsTest& t) { t.card("h1")->pushHistory(5, kDeckLine); },
         "the move counter is 0 but 1 moves are recorded; moves recorded past the counter: 5"},
        {"a move recording no pile", "0: h1\n",
         [](TableInvariantsTest& t) {
             // The tap makes move 0 and raises the counter to 1, so the key 0 pushed below is in
             // range and the entry is at fault only for its value 7, which is no pile's number.
             t.tapStock();
             t.settle();
             t.table->getOpened().back()->pushHistory(0, 7);
         },
         "records line 7 at move 0"},
        {"a move without its record", "0: h1\n",
         [](TableInvariantsTest& t) {
             t.tapStock();
             t.settle();
             // The tapped card held the sole record of move 0; without it the counter stays at 1
             // with nothing under that number.
             t.table->getOpened().back()->deleteHistroy(0);
         },
         "the move counter is 1 but 0 moves are recorded; none recorded for move 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setWholeTable(c.picture, c.leaveOut);
        if (c.spoil) {
            c.spoil(*this);
        }
        const std::vector<std::string> faults = tableFaults(*table);
        if (std::string(c.fault).empty()) {
            EXPECT_TRUE(faults.empty()) << joined(faults);
        } else {
            // One broken rule can bring several lines, so the list is searched, not matched whole:
            // h1 in two piles also makes 53 cards, 52 of them distinct.
            EXPECT_THAT(faults, testing::Contains(testing::HasSubstr(c.fault))) << joined(faults);
        }
        // Moves made by a case are not the next case's.
        restartWith(false, false, false);
        settle();
    }
}

TEST_F(TableInvariantsTest, AWonTableIsSoundWhileItsCardsFlyOff) {
    // Three full foundations, twelve spades on the fourth and the king in pile 0 make 52 cards,
    // one move short of the win.
    setTable("0: s13\n"
             "10: d1 d2 d3 d4 d5 d6 d7 d8 d9 d10 d11 d12 d13\n"
             "11: c1 c2 c3 c4 c5 c6 c7 c8 c9 c10 c11 c12 c13\n"
             "12: h1 h2 h3 h4 h5 h6 h7 h8 h9 h10 h11 h12 h13\n"
             "13: s1 s2 s3 s4 s5 s6 s7 s8 s9 s10 s11 s12\n");
    // The table's own last move, with a record of its own.
    drag(card("s13"), dropPointFor(kLastHomecellLine));
    ASSERT_TRUE(table->isClear());
    EXPECT_EQ(joined(tableFaults(*table)), "");
    stepFor(4);
    // Without this the check below could pass on a table that is still full; with fewer than 13
    // spades left, it shows that the 52-card rule is dropped after a win.
    ASSERT_LT(table->getHomecells().back().size(), 13u) << "the cards have begun to fly off";
    EXPECT_EQ(joined(tableFaults(*table)), "");
}

TEST_F(TableInvariantsTest, ARebuiltTableDiffersByAnyCardSideOrRecordButNotByLessThanATick) {
    setWholeTable("0: [c4] h8\nwaste: d2\n");
    tapStock();
    settle();
    const TableState saved = captureState(*table);
    EXPECT_TRUE(stateDifferences(saved, saved).empty());

    TableState later = saved;
    later.time += 0.09f;
    EXPECT_TRUE(stateDifferences(saved, later).empty()) << joined(stateDifferences(saved, later));
    // Now 0.09 + 0.05 = 0.14 s from the saved clock, over the limit of 0.101 s that 0.09 s kept
    // within.
    later.time += 0.05f;
    EXPECT_THAT(stateDifferences(saved, later),
                testing::ElementsAre(testing::HasSubstr("the clock shows")));

    card("c4")->setSide(false);
    EXPECT_THAT(stateDifferences(saved, captureState(*table)),
                testing::ElementsAre(testing::HasSubstr("the piles differ")));
    // Put back first, so that the next difference can come only from the deleted record.
    card("c4")->setSide(true);
    table->getOpened().back()->deleteHistroy(0);
    EXPECT_THAT(stateDifferences(saved, captureState(*table)),
                testing::ElementsAre(testing::HasSubstr("the piles differ")));
}

} // namespace
} // namespace soak
