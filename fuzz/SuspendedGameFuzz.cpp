// Feeds arbitrary bytes to the suspended game's reader as if they were the stored record, and
// checks what it accepts: a game holds each card at most once with sound values, all 52 unless it
// is won, and the writer's text of it reads back to the same game and the same text.

#include "store/SuspendedGame.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void fail(const char* what, const std::string& text) {
    std::fprintf(stderr, "suspended game: %s:\n%s\n", what, text.c_str());
    std::abort();
}

bool sound(const SuspendedGame::Record& record) {
    std::array<bool, 52> seen{};
    std::size_t cards = 0;
    auto check = [&](const SuspendedGame::PileRecord& pile) {
        for (const SuspendedGame::CardRecord& card : pile) {
            if (card.suit < 0 || card.suit > 3 || card.val < 1 || card.val > 13) {
                return false;
            }
            bool& once = seen[static_cast<std::size_t>(card.suit * 13 + card.val - 1)];
            if (once) {
                return false;
            }
            once = true;
            ++cards;
            for (const auto& [k, v] : card.history) {
                if (v < 0 || v == 7 || v > 14) {
                    return false;
                }
            }
        }
        return true;
    };
    for (const auto& pile : record.lines) {
        if (!check(pile)) {
            return false;
        }
    }
    for (const auto& pile : record.homecells) {
        if (!check(pile)) {
            return false;
        }
    }
    return check(record.deck) && check(record.opened) && (cards == 52 || record.clear) &&
           record.historyCount >= 0 && record.historyCount <= SuspendedGame::kMaxHistoryCount &&
           record.sc_time >= 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const SuspendedGame::ReadResult result = SuspendedGame::read(text);
    if (!result.record) {
        if (result.problem.empty()) {
            fail("refused without a reason", std::string(text));
        }
        return 0;
    }
    const SuspendedGame::Record& record = *result.record;
    if (!sound(record)) {
        fail("accepted an unsound game", std::string(text));
    }
    const std::string written = SuspendedGame::write(record);
    const SuspendedGame::ReadResult again = SuspendedGame::read(written);
    if (!again.record || !again.problem.empty() || !(*again.record == record) ||
        SuspendedGame::write(*again.record) != written) {
        fail("does not read back as written", written);
    }
    return 0;
}
