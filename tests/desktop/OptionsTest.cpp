/*
 * Checks how command-line arguments and locale variables become the desktop program's settings,
 * and which inputs are refused. The tests go through one small helper that hands an argument list
 * and a locale environment to the parser, then look at the returned status, message and options.
 * Plain tests cover accepted input, while two parameterized suites run tables of refused arguments
 * and of locale settings, with generated names for their rows. One test goes further and writes to
 * the settings store, so it needs an engine scope alive around those steps.
 */
#include "desktop/Options.h"

#include "store/SettingsKeys.h"
#include "tests/support/EngineScope.h"
#include "tests/support/TestNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using desktop::LocaleEnvironment;
using desktop::Options;
using desktop::ParsedOptions;
using engine::LanguageType;

// The default environment is value-initialized, not filled from the machine's own variables, so a
// test that cares about locale passes one explicitly.
ParsedOptions parse(const std::vector<std::string>& args, LocaleEnvironment env = {}) {
    return desktop::parseOptions(args, env);
}

TEST(OptionsTest, EveryOptionIsReadIntoTheRunsSettings) {
    // Flags and options with values are mixed on purpose, so a flag that swallowed its neighbour
    // would shift what follows. The seed is 2^32 - 1, the largest accepted; the refusal table
    // holds the next number up, 4294967296.
    const ParsedOptions parsed =
        parse({"--size",     "540x960",    "--data-dir", "/tmp/k",      "--lang",
               "jp",         "--headless", "--frames",   "120",         "--screenshot",
               "shot.png",   "--script",   "play.txt",   "--no-banner", "--no-ads",
               "--autoplay", "--seed",     "4294967295", "--renderer",  "gl"});
    // Stops here on a refused parse and prints its message, instead of reporting a mismatch for
    // each field below.
    ASSERT_EQ(parsed.status, ParsedOptions::Status::Run) << parsed.message;
    const Options& o = parsed.options;
    EXPECT_EQ(o.width, 540);
    EXPECT_EQ(o.height, 960);
    EXPECT_EQ(o.dataDirectory, "/tmp/k");
    EXPECT_EQ(o.language, LanguageType::JAPANESE);
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 120u);
    EXPECT_EQ(o.screenshotPath, "shot.png");
    EXPECT_EQ(o.scriptPath, "play.txt");
    EXPECT_TRUE(o.noBanner);
    EXPECT_TRUE(o.noAds);
    EXPECT_TRUE(o.autoplay);
    EXPECT_EQ(o.seed, 4294967295u);
    EXPECT_EQ(o.renderer, desktop::WindowRenderer::Gl);
}

TEST(OptionsTest, NothingGivenMeansAWindowThatRunsUntilClosed) {
    const ParsedOptions parsed = parse({});
    ASSERT_EQ(parsed.status, ParsedOptions::Status::Run);
    const Options& o = parsed.options;
    // An absent value must stay distinct from a given one: `--seed=0` has to yield a seed of 0,
    // not "no seed".
    EXPECT_FALSE(o.width.has_value());
    EXPECT_FALSE(o.frames.has_value());
    EXPECT_FALSE(o.seed.has_value());
    EXPECT_FALSE(o.headless || o.noBanner || o.noAds || o.autoplay);
    EXPECT_EQ(o.renderer, desktop::WindowRenderer::Software);
    EXPECT_TRUE(o.dataDirectory.empty() && o.screenshotPath.empty() && o.scriptPath.empty());
}

TEST(OptionsTest, ValuesMayFollowAnEqualsSignAndTheLastRepeatWins) {
    // Both spellings are mixed for one option: `--frames=1` is replaced by the later `--frames 7`,
    // leaving 7. The capital X in 300X500 must separate width from height just as x does.
    const ParsedOptions parsed =
        parse({"--size=300X500", "--frames=1", "--frames", "7", "--lang=ch", "--seed=0"});
    ASSERT_EQ(parsed.status, ParsedOptions::Status::Run) << parsed.message;
    EXPECT_EQ(parsed.options.width, 300);
    EXPECT_EQ(parsed.options.height, 500);
    EXPECT_EQ(parsed.options.frames, 7u);
    EXPECT_EQ(parsed.options.language, LanguageType::CHINESE);
    EXPECT_EQ(parsed.options.seed, 0u);
}

TEST(OptionsTest, SolveTakesARangeOfSeedsAndTheDrawMode) {
    const ParsedOptions parsed = parse({"--solve", "--seeds", "1-2000", "--draw3", "--winnable"});
    ASSERT_EQ(parsed.status, ParsedOptions::Status::Run) << parsed.message;
    EXPECT_TRUE(parsed.options.solve);
    // The range is dereferenced below, which is undefined when it is empty, so this has to be an
    // ASSERT.
    ASSERT_TRUE(parsed.options.seedRange.has_value());
    EXPECT_EQ(parsed.options.seedRange->first, 1u);
    EXPECT_EQ(parsed.options.seedRange->second, 2000u);
    EXPECT_TRUE(parsed.options.draw3);
    EXPECT_EQ(parsed.options.winnable, true);
}

TEST(OptionsTest, NoWinnableTurnsTheStoredWinnableDealsOff) {
    // Declared first, so it outlives every settings read and write in this test.
    test_support::EngineScope engineScope;
    // The last of the two wins, as for any repeated option.
    EXPECT_EQ(parse({"--winnable", "--no-winnable"}).options.winnable, false);
    EXPECT_EQ(parse({"--no-winnable", "--winnable"}).options.winnable, true);

    // Starts from true so that the parse without options has a stored value to preserve. The two
    // steps after it each flip the value, so a call that stored nothing would be caught.
    SettingsKeys::write(SettingsKeys::winnable, true);
    desktop::storeWinnableChoice(parse({}).options);
    EXPECT_TRUE(SettingsKeys::read(SettingsKeys::winnable)) << "no option keeps the stored choice";
    desktop::storeWinnableChoice(parse({"--no-winnable"}).options);
    EXPECT_FALSE(SettingsKeys::read(SettingsKeys::winnable));
    desktop::storeWinnableChoice(parse({"--winnable"}).options);
    EXPECT_TRUE(SettingsKeys::read(SettingsKeys::winnable));
}

TEST(OptionsTest, HelpWinsOverWhatFollowsIt) {
    // `--bogus` alone is an error, as the table below expects; placed after `--help` it must not
    // change the outcome.
    EXPECT_EQ(parse({"--headless", "--help", "--bogus"}).status, ParsedOptions::Status::Help);
    const std::string usage = desktop::usageText();
    // This list is kept by hand: a new option is checked against the usage text only once it is
    // added here.
    for (const char* option :
         {"--size", "--data-dir", "--lang", "--headless", "--frames", "--screenshot", "--script",
          "--no-banner", "--no-ads", "--autoplay", "--seed", "--showcase", "--renderer", "--solve",
          "--seeds", "--draw3", "--winnable", "--no-winnable"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
}

// One refused command line.
struct BadArguments {
    std::vector<std::string> args;
    const char* named; // what the message must mention
};

class BadOptionsTest : public testing::TestWithParam<BadArguments> {};

// The message is searched for a fragment rather than compared whole, so its wording can change as
// long as it still names the culprit.
TEST_P(BadOptionsTest, AreRefusedWithAReason) {
    const ParsedOptions parsed = parse(GetParam().args);
    EXPECT_EQ(parsed.status, ParsedOptions::Status::Error);
    EXPECT_NE(parsed.message.find(GetParam().named), std::string::npos) << parsed.message;
}

// Rows sit near accepted input: trailing text, a leading space, a sign, wrong case, numbers too
// large, a reversed range, a missing or empty value. `--seeds` without `--solve` must name the
// option that is lacking, not the one given.
INSTANTIATE_TEST_SUITE_P(
    Table, BadOptionsTest,
    testing::Values(
        BadArguments{{"--bogus"}, "--bogus"}, BadArguments{{"-h"}, "-h"},
        BadArguments{{"stray"}, "stray"}, BadArguments{{"--size"}, "--size"},
        BadArguments{{"--size", "720"}, "720"}, BadArguments{{"--size", "0x100"}, "0x100"},
        BadArguments{{"--size", "-720x1280"}, "-720x1280"},
        BadArguments{{"--size", "720x1280px"}, "720x1280px"},
        BadArguments{{"--size", "16385x100"}, "16385x100"},
        BadArguments{{"--frames", "0"}, "--frames"}, BadArguments{{"--frames", "-5"}, "-5"},
        BadArguments{{"--frames", "10.5"}, "10.5"}, BadArguments{{"--frames", " 10"}, "--frames"},
        BadArguments{{"--frames", "99999999999999999999"}, "--frames"},
        BadArguments{{"--lang", "fr"}, "fr"}, BadArguments{{"--lang", "EN"}, "EN"},
        BadArguments{{"--renderer", "vulkan"}, "vulkan"},
        BadArguments{{"--seed", "4294967296"}, "4294967296"},
        BadArguments{{"--seed", "0x10"}, "0x10"}, BadArguments{{"--data-dir", ""}, "--data-dir"},
        BadArguments{{"--screenshot="}, "--screenshot"},
        BadArguments{{"--headless=yes"}, "--headless"},
        BadArguments{{"--frames", "10", "--script"}, "--script"},
        // The bot plays only the table.
        BadArguments{{"--showcase", "--autoplay"}, "--showcase"},
        BadArguments{{"--solve", "--seeds", "9-3"}, "9-3"},
        BadArguments{{"--solve", "--seeds", "12"}, "12"},
        BadArguments{{"--seeds", "1-5"}, "--solve"}),
    [](const testing::TestParamInfo<BadArguments>& info) {
        // Builds readable text for the row, such as "--size 720 ". GoogleTest accepts only
        // letters, digits and underscores in these names and requires them to be unique, so the
        // raw text goes through caseName together with the row's index.
        std::string joined;
        for (const std::string& arg : info.param.args) {
            joined += arg + " ";
        }
        return test_support::caseName(info.index, joined);
    });

struct LocaleCase {
    LocaleEnvironment env;
    LanguageType expected;
};

class DefaultLanguageTest : public testing::TestWithParam<LocaleCase> {};

// With "", "ja_JP" and "zh_CN" the empty value is passed over and Japanese is chosen. With
// "en_GB", unset and "ja_JP" the first one already decides, so the result is English.
TEST_P(DefaultLanguageTest, ComesFromTheFirstLocaleVariableSet) {
    EXPECT_EQ(parse({}, GetParam().env).options.language, GetParam().expected);
    // An explicit --lang overrides the environment.
    EXPECT_EQ(parse({"--lang", "en"}, GetParam().env).options.language, LanguageType::ENGLISH);
}

// An unsupported language, the C locale and no variable at all each fall back to English.
INSTANTIATE_TEST_SUITE_P(
    Table, DefaultLanguageTest,
    testing::Values(LocaleCase{{nullptr, nullptr, "ja_JP.UTF-8"}, LanguageType::JAPANESE},
                    LocaleCase{{nullptr, nullptr, "zh_TW"}, LanguageType::CHINESE},
                    LocaleCase{{nullptr, nullptr, "fr_FR.UTF-8"}, LanguageType::ENGLISH},
                    LocaleCase{{nullptr, nullptr, "C"}, LanguageType::ENGLISH},
                    LocaleCase{{nullptr, nullptr, nullptr}, LanguageType::ENGLISH},
                    // LC_ALL over LC_MESSAGES over LANG; empty ones do not count.
                    LocaleCase{{"zh_CN.UTF-8", "ja_JP", "en_US"}, LanguageType::CHINESE},
                    LocaleCase{{"", "ja_JP", "zh_CN"}, LanguageType::JAPANESE},
                    LocaleCase{{"en_GB", nullptr, "ja_JP"}, LanguageType::ENGLISH}),
    [](const testing::TestParamInfo<LocaleCase>& info) {
        const LocaleEnvironment& env = info.param.env;
        std::string text;
        for (const char* value : {env.lcAll, env.lcMessages, env.lang}) {
            // Null is tested before the pointer is read. Unset and empty get different words, so
            // "", "ja_JP", "zh_CN" becomes "empty ja_JP zh_CN ".
            text += value == nullptr ? "unset "
                                     : (*value == '\0' ? "empty " : value + std::string(" "));
        }
        return test_support::caseName(info.index, text);
    });

} // namespace
