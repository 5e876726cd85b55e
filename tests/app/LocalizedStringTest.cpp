/*
 * Checks the lookup of translated texts by writing small language files to a scratch directory and
 * comparing what LocalizedString returns for their keys. The fixture points KLONDIKE_RESOURCE_DIR
 * at that directory and drops the FileUtils instance, so that lookups find the scratch files. The
 * table behind LocalizedString outlives a single test and keeps the language it was loaded with,
 * so the order is set the language, purge, then look up. The last test works without the fixture
 * and its scratch directory.
 */
#include "app/LocalizedString.h"

#include "engine/app/Application.h"
#include "engine/storage/FileUtils.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

class LanguageApp : public engine::Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

// Language files in a scratch directory that comes first in the search paths.
class LocalizedStringTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so it needs the string's own writable
        // buffer, and dir can be copied only after the call.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "klondike-lang-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        // Copied into a string at once, because the setenv below may invalidate the pointer that
        // getenv returned.
        if (const char* old = std::getenv("KLONDIKE_RESOURCE_DIR")) {
            oldResourceDir = old;
        }
        ::setenv("KLONDIKE_RESOURCE_DIR", dir.c_str(), 1);
        // Comes after setenv, so that the next FileUtils instance is created with the variable
        // already pointing at the scratch directory.
        engine::FileUtils::destroyInstance();
        PurgeLocalizedStringCache();
    }
    void TearDown() override {
        // Without this purge, entries read from this test's files could answer lookups in a later
        // test.
        PurgeLocalizedStringCache();
        ::setenv("KLONDIKE_RESOURCE_DIR", oldResourceDir.c_str(), 1);
        engine::FileUtils::destroyInstance();
        // The error_code overload reports a failed removal here instead of throwing, so a leftover
        // directory does not fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    // Replaces a file of the same name. Binary mode keeps "\r\n" and stray bytes as given, and the
    // temporary stream closes at the end of the statement, so the text is written out before the
    // next lookup.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir + "/" + name, std::ios::binary) << text;
    }

    std::string dir;
    std::string oldResourceDir;
    // GoogleTest builds a new fixture object for each test, so a language set on this app does not
    // carry over to the next one.
    LanguageApp app;
};

TEST_F(LocalizedStringTest, ParsesTheLineFormat) {
    // One file with all the line forms. The doubled backslash puts a backslash and an n in the
    // file, which must come back as a real line feed. The url line has // inside its quotes and is
    // expected to give no entry, so its key comes back. Of two lines with the same key the first
    // wins, and the line without an equals sign must not disturb those after it.
    write("Localized_en", "/* a comment */\n"
                          "\"yes\" = \"Sure\";\n"
                          "\"no\"=\"Nope\";\n"
                          "\"two\" = \"line one\\nline two\";\n"
                          "\"url\" = \"see http://example.org\";\n"
                          "\"dup\" = \"first\";\n"
                          "\"dup\" = \"second\";\n"
                          "\"crlf\" = \"Windows\";\r\n"
                          "\"  padded  \"\t=\t\"  inner  \";\n"
                          "no equals sign here\n"
                          "\n"
                          "\"last\" = \"no line feed\";");
    struct Case {
        const char* key;
        const char* text;
    };
    const Case cases[] = {
        {"yes", "Sure"},
        {"no", "Nope"},
        {"two", "line one\nline two"},
        {"url", "url"},
        {"dup", "first"},
        {"crlf", "Windows"},
        {"  padded  ", "  inner  "},
        {"last", "no line feed"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(LocalizedString(c.key, nullptr), c.text) << c.key;
    }
}

TEST_F(LocalizedStringTest, UntranslatedKeysComeBackUnchanged) {
    write("Localized_en", "\"yes\" = \"Sure\";\n");
    const char* key = "missing";
    // Both sides are const char*, so this compares addresses: a missing key must give back the
    // very pointer passed in, not a copy of the text.
    EXPECT_EQ(LocalizedString(key, nullptr), key);
    EXPECT_EQ(LocalizedString(std::string("missing"), nullptr), "missing");
    EXPECT_EQ(LocalizedString(std::string("yes"), nullptr), "Sure");

    // The temporary Value is gone after each statement, yet the text is read further down, so it
    // has to live elsewhere. Both calls must return the same address as well as the text "42".
    const char* number = LocalizedString(engine::Value(42), nullptr);
    const char* again = LocalizedString(engine::Value(42), nullptr);
    EXPECT_STREQ(number, "42");
    EXPECT_EQ(number, again);
    EXPECT_STREQ(LocalizedString(engine::Value("yes"), nullptr), "Sure");
}

TEST_F(LocalizedStringTest, ChoosesTheFileOfTheDeviceLanguage) {
    write("Localized_en", "\"hello\" = \"Hello\";\n");
    write("Localized_jp", "\"hello\" = \"Konnichiwa\";\n");
    write("Localized_ch", "\"hello\" = \"Ni hao\";\n");
    struct Case {
        engine::LanguageType language;
        const char* text;
    };
    // German has no file here and is expected to get the English text.
    const Case cases[] = {
        {engine::LanguageType::JAPANESE, "Konnichiwa"},
        {engine::LanguageType::CHINESE, "Ni hao"},
        {engine::LanguageType::GERMAN, "Hello"},
        {engine::LanguageType::ENGLISH, "Hello"},
    };
    for (const Case& c : cases) {
        app.setCurrentLanguage(c.language);
        // The table keeps its language until it is purged.
        PurgeLocalizedStringCache();
        EXPECT_STREQ(LocalizedString("hello", nullptr), c.text);
        // No purge this time: after the Japanese row the app says English, but the loaded table
        // must still answer "Konnichiwa".
        app.setCurrentLanguage(engine::LanguageType::ENGLISH);
        EXPECT_STREQ(LocalizedString("hello", nullptr), c.text);
    }
}

TEST_F(LocalizedStringTest, EmptyLanguageFileFallsBackToEnglish) {
    write("Localized_en", "\"hello\" = \"Hello\";\n");
    write("Localized_jp", "");
    // No purge is needed, since SetUp did one and nothing has been looked up since.
    app.setCurrentLanguage(engine::LanguageType::JAPANESE);
    EXPECT_STREQ(LocalizedString("hello", nullptr), "Hello");
}

// Raw keys on every label with no word why: the file that is missing or empty is named, once,
// however many lookups find the table empty.
TEST_F(LocalizedStringTest, MissingEmptyOrUselessLanguageFileIsNamedInOneLogLine) {
    struct Case {
        const char* name;
        bool english;     // the English file is there
        const char* jp;   // the Japanese file's text; null: missing
        int jpLines;      // lines naming "Localized_jp"
        int englishLines; // lines naming "Localized_en"
    };
    // The rows without an English file differ: when the Japanese file is missing too, both are
    // named, two lines in all. A Japanese file that has bytes but no entries is named alone.
    const Case cases[] = {
        {"jp missing, English there", true, nullptr, 1, 0},
        {"jp empty, English there", true, "", 1, 0},
        {"jp missing, English missing", false, nullptr, 1, 1},
        {"jp without entries", false, "// only a comment\n\xff\xfe\n", 1, 0},
        {"jp there", false, "\"hello\" = \"Konnichiwa\";\n", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // remove only returns false when the file does not exist, so the first round passes here
        // unharmed.
        std::filesystem::remove(dir + "/Localized_en");
        std::filesystem::remove(dir + "/Localized_jp");
        if (c.english) {
            write("Localized_en", "\"hello\" = \"Hello\";\n");
        }
        // Null leaves the file missing, while "" creates one of zero length; these are separate
        // cases.
        if (c.jp) {
            write("Localized_jp", c.jp);
        }
        // Only the scratch files: the build's own language files are not there to fall back on.
        engine::FileUtils::getInstance()->setSearchPaths({dir});
        app.setCurrentLanguage(engine::LanguageType::JAPANESE);
        PurgeLocalizedStringCache();
        // Created after the setup steps and anew for each case, so it counts only the lines of the
        // lookups below.
        test_support::LogCapture log;
        // Three rounds of two keys make six lookups, which must still give no more than one line
        // per file.
        for (int i = 0; i < 3; ++i) {
            LocalizedString("hello", nullptr);
            LocalizedString("yes", nullptr);
        }
        EXPECT_EQ(log.count("\"Localized_jp\""), c.jpLines);
        EXPECT_EQ(log.count("\"Localized_en\""), c.englishLines);
        // The total rules out other messages: with both files missing, exactly 1 + 1 = 2 lines may
        // appear.
        EXPECT_EQ(log.size(), static_cast<std::size_t>(c.jpLines + c.englishLines));
    }
}

TEST_F(LocalizedStringTest, FileWithoutEntriesIsReadAgainAtTheNextLookup) {
    write("Localized_en", "// nothing yet\n");
    EXPECT_STREQ(LocalizedString("hello", nullptr), "hello");
    // There is no purge between the two lookups, so a table left without entries must not count as
    // loaded, unlike a filled one, which stays until purged.
    write("Localized_en", "\"hello\" = \"Hello\";\n");
    EXPECT_STREQ(LocalizedString("hello", nullptr), "Hello");
}

// The language files the build makes hold every key the menu bar shows, in all three languages.
TEST(LocalizedStringResources, MenuBarKeysAreTranslatedInEveryLanguage) {
    LanguageApp app;
    const engine::LanguageType languages[] = {engine::LanguageType::ENGLISH,
                                              engine::LanguageType::JAPANESE,
                                              engine::LanguageType::CHINESE};
    for (engine::LanguageType language : languages) {
        app.setCurrentLanguage(language);
        // Needed in each round, the first included, or the table of the previous language or test
        // would answer.
        PurgeLocalizedStringCache();
        for (const char* key : {"t_menu", "t_newgame", "t_theme", "t_score", "t_set", "t_undo"}) {
            const char* text = LocalizedString(key, nullptr);
            // Compares addresses: an untranslated key comes back as the same pointer, so a
            // different one means an entry was found, even if its text equals the key.
            EXPECT_NE(text, key) << key;
            EXPECT_STRNE(text, "") << key;
        }
    }
    // Drops the Chinese table, which would otherwise answer the lookups of whatever test runs
    // next.
    PurgeLocalizedStringCache();
}

} // namespace
