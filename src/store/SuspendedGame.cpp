// The suspended game's record: its writer by plain formatting, and its reader with the record's
// lenient value rules and the checks that keep an unsound record from being rebuilt.
#include "store/SuspendedGame.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace SuspendedGame {
namespace {

using Json = nlohmann::json;

constexpr int kSuits = 4;
constexpr int kValues = 13;
constexpr std::size_t kCards = 52;

// printf into a string of whatever length the values need.
template <typename... Args>
std::string format(const char* pattern, Args... args) {
    const int length = std::snprintf(nullptr, 0, pattern, args...);
    if (length <= 0) {
        return {};
    }
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), pattern, args...);
    text.pop_back();
    return text;
}

// "[a,b,c]" from the parts; "[]" when there are none.
std::string joined(const std::string* first, const std::string* last) {
    std::string text = "[";
    for (const std::string* part = first; part != last; ++part) {
        if (part != first) {
            text += ',';
        }
        text += *part;
    }
    return text + "]";
}

// Member lookup that, like the format's first reader, gives null for a missing key and for any
// lookup on a value that is not an object.
const Json& member(const Json& object, const char* key) {
    static const Json null;
    if (!object.is_object()) {
        return null;
    }
    const auto found = object.find(key);
    return found == object.end() ? null : *found;
}

// A number as an int, truncated towards zero; anything else is 0. Numbers beyond an int's range
// saturate rather than wrap.
int intValue(const Json& value) {
    if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        return n > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(n);
    }
    if (value.is_number_integer()) {
        const auto n = value.get<std::int64_t>();
        return static_cast<int>(std::clamp<std::int64_t>(n, INT_MIN, INT_MAX));
    }
    if (value.is_number_float()) {
        const double n = value.get<double>();
        if (std::isnan(n)) {
            return 0;
        }
        if (n >= static_cast<double>(INT_MAX)) {
            return INT_MAX;
        }
        if (n <= static_cast<double>(INT_MIN)) {
            return INT_MIN;
        }
        return static_cast<int>(n);
    }
    return 0;
}

double numberValue(const Json& value) {
    return value.is_number() ? value.get<double>() : 0.0;
}

// The pile numbers a history entry may name, and 14 for a card turned face up.
bool isHistoryValue(int v) {
    return (v >= 0 && v <= 6) || (v >= 8 && v <= 14);
}

// Reads the piles and checks them; the text of the first fault, or empty.
class PileReader {
public:
    std::string read(const Json& pile, const std::string& name, PileRecord& out) {
        if (!pile.is_array()) {
            return "the pile " + name + " is not an array";
        }
        for (const Json& entry : pile) {
            CardRecord card;
            card.suit = intValue(member(entry, "suit"));
            card.val = intValue(member(entry, "val"));
            card.side = intValue(member(entry, "side")) == 1;
            if (card.suit < 0 || card.suit >= kSuits || card.val < 1 || card.val > kValues) {
                return format("the pile %s holds a card of suit %d and value %d", name.c_str(),
                              card.suit, card.val);
            }
            bool& seenBefore =
                seen[static_cast<std::size_t>(card.suit)][static_cast<std::size_t>(card.val - 1)];
            if (seenBefore) {
                return format("the card of suit %d and value %d is there twice", card.suit,
                              card.val);
            }
            seenBefore = true;
            const Json& history = member(entry, "history");
            if (history.is_array()) {
                for (const Json& step : history) {
                    const int k = intValue(member(step, "k"));
                    const int v = intValue(member(step, "v"));
                    if (!isHistoryValue(v)) {
                        return format("the card of suit %d and value %d names pile %d in its "
                                      "history",
                                      card.suit, card.val, v);
                    }
                    card.history[k] = v;
                }
            }
            out.push_back(std::move(card));
            ++count;
        }
        return {};
    }

    std::size_t cards() const { return count; }

private:
    std::array<std::array<bool, kValues>, kSuits> seen{};
    std::size_t count = 0;
};

// The first N piles of a list of piles, or the fault.
template <std::size_t N>
std::string readPiles(const Json& piles, const char* key, PileReader& reader,
                      std::array<PileRecord, N>& out) {
    if (!piles.is_array() || piles.size() < N) {
        return format("\"%s\" is not an array of %zu piles", key, N);
    }
    for (std::size_t i = 0; i < N; ++i) {
        const std::string fault = reader.read(piles[i], format("%s[%zu]", key, i), out[i]);
        if (!fault.empty()) {
            return fault;
        }
    }
    return {};
}

// The time as it comes back from the writer's six decimals. A float finer than those (7.1399994)
// would come back as a neighbour, so a game read and suspended again would not be the same game.
// Two rounds settle it: the second decimal text lies nearer the float the first gave.
float writtenTime(float time) {
    for (int round = 0; round < 2; ++round) {
        const float back = static_cast<float>(
            std::strtod(format("%f", static_cast<double>(time)).c_str(), nullptr));
        if (back == time) {
            break;
        }
        time = back;
    }
    return time;
}

} // namespace

std::string cardText(int suit, int val, bool side, const std::map<int, int>& history) {
    std::string entries;
    if (!history.empty()) {
        entries = ",\"history\":[";
        for (const auto& [k, v] : history) {
            entries += format("{\"k\":%d,\"v\":%d},", k, v);
        }
        entries.back() = ']';
    }
    return format("{\"suit\":%d,\"val\":%d,\"side\":%d%s}", suit, val, side ? 1 : 0,
                  entries.c_str());
}

std::string pileText(const std::vector<std::string>& cardTexts) {
    return joined(cardTexts.data(), cardTexts.data() + cardTexts.size());
}

std::string recordText(const std::array<std::string, 7>& lines,
                       const std::array<std::string, 4>& homecells, const std::string& deck,
                       const std::string& opened, float sc_time, int historyCount, bool draw3,
                       bool clear) {
    std::string text = "{\"lines\":";
    text += joined(lines.data(), lines.data() + lines.size());
    text += ",\"homecells\":";
    text += joined(homecells.data(), homecells.data() + homecells.size());
    text += ",\"deck\":" + deck + ",\"opened\":" + opened + ",";
    text += format("\"sc_time\":%f,\"historyCount\":%d,\"draw3\":%d,\"clear\":%d",
                   static_cast<double>(sc_time), historyCount, draw3 ? 1 : 0, clear ? 1 : 0);
    return text + "}";
}

std::string write(const Record& record) {
    auto pile = [](const PileRecord& cards) {
        std::vector<std::string> texts;
        texts.reserve(cards.size());
        for (const CardRecord& card : cards) {
            texts.push_back(cardText(card.suit, card.val, card.side, card.history));
        }
        return pileText(texts);
    };
    std::array<std::string, 7> lines;
    std::transform(record.lines.begin(), record.lines.end(), lines.begin(), pile);
    std::array<std::string, 4> homecells;
    std::transform(record.homecells.begin(), record.homecells.end(), homecells.begin(), pile);
    return recordText(lines, homecells, pile(record.deck), pile(record.opened), record.sc_time,
                      record.historyCount, record.draw3, record.clear);
}

ReadResult read(std::string_view text) {
    ReadResult result;
    const Json root = Json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded()) {
        result.problem = "the text does not parse";
        return result;
    }

    Record record;
    const double time = numberValue(member(root, "sc_time"));
    if (std::isfinite(time) && time >= 0 &&
        time <= static_cast<double>(std::numeric_limits<float>::max())) {
        record.sc_time = writtenTime(static_cast<float>(time));
    } else {
        result.problem = "the play time is not a time and reads as 0";
    }
    const int count = intValue(member(root, "historyCount"));
    record.historyCount = std::clamp(count, 0, kMaxHistoryCount);
    if (record.historyCount != count) {
        result.problem = format("the move counter %d reads as %d", count, record.historyCount);
    }
    record.draw3 = intValue(member(root, "draw3")) == 1;
    record.clear = intValue(member(root, "clear")) == 1;

    PileReader reader;
    std::string fault = readPiles(member(root, "lines"), "lines", reader, record.lines);
    if (fault.empty()) {
        fault = readPiles(member(root, "homecells"), "homecells", reader, record.homecells);
    }
    if (fault.empty()) {
        fault = reader.read(member(root, "deck"), "deck", record.deck);
    }
    if (fault.empty()) {
        fault = reader.read(member(root, "opened"), "opened", record.opened);
    }
    // The cards of a won game fly off its foundations one by one, so its record may hold fewer.
    if (fault.empty() && !record.clear && reader.cards() != kCards) {
        fault = format("the piles hold %zu cards", reader.cards());
    }
    if (!fault.empty()) {
        result.problem = fault;
        return result;
    }
    result.record = std::move(record);
    return result;
}

} // namespace SuspendedGame
