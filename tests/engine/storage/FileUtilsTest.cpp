/*
 * Checks how names are turned into files through an ordered list of search paths, and how the data
 * directory is chosen. The fixture lays out small files in a scratch directory, points the
 * environment at one folder and adds another by call, so a file's content tells which folder
 * answered. Because FileUtils is one shared instance that takes the environment in when it is
 * made, tests that change a variable destroy the instance first and let the next access build a
 * new one. Captured log lines separate quiet lookups from failed reads and refused names. The last
 * test uses no fixture and manages the instance itself.
 */
#include "engine/storage/FileUtils.h"

#include "tests/support/EngineScope.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using engine::FileUtils;
using test_support::LogCapture;
using test_support::ScopedEnvironment;
using test_support::ScratchDirectory;

// Two search paths of our own: "first" comes from the environment, "added" from the program.
// A file "outside.txt" sits next to them, where no name may reach.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        scratch.write("first/both.txt", "from first");
        scratch.write("added/both.txt", "from added");
        scratch.write("added/only-added.txt", "only in added");
        scratch.write("added/sub/nested.txt", "nested");
        scratch.write("outside.txt", "secret");
        // An instance left from an earlier test would keep its old search paths. The variable is
        // already set here, since resourceDir is constructed before SetUp runs.
        FileUtils::destroyInstance();
        files()->addSearchPath(scratch / "added");
    }
    void TearDown() override { test_support::EngineScope::reset(); }

    // Fetches the instance on each call, because a stored pointer would dangle after
    // destroyInstance().
    static FileUtils* files() { return FileUtils::getInstance(); }

    // Must stay declared before resourceDir, whose initializer uses it. Destruction runs in
    // reverse, so the variable is restored before the directory goes away.
    ScratchDirectory scratch;
    ScopedEnvironment resourceDir{"KLONDIKE_RESOURCE_DIR", (scratch / "first").c_str()};
};

TEST_F(FileUtilsTest, SearchesEnvironmentThenBuildResourcesThenAddedPaths) {
    const std::vector<std::string>& paths = files()->getSearchPaths();
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(paths[0], scratch / "first");
    // Search paths are held in normal form, so the build's macro is normalized the same way before
    // comparing.
    EXPECT_EQ(paths[1], std::filesystem::path(BUILD_RESOURCE_DIR).lexically_normal().string());
    EXPECT_EQ(paths[2], scratch / "added");

    // both.txt exists in paths[0] and paths[2] with different contents, so the earlier path has to
    // win.
    EXPECT_EQ(files()->getStringFromFile("both.txt"), "from first");
    EXPECT_EQ(files()->fullPathForFilename("both.txt"), scratch / "first/both.txt");
    EXPECT_EQ(files()->getStringFromFile("only-added.txt"), "only in added");
    EXPECT_EQ(files()->getStringFromFile("sub/nested.txt"), "nested");

    // Adding a path twice (spelled differently) keeps one entry.
    files()->addSearchPath(scratch / "added/./");
    EXPECT_EQ(files()->getSearchPaths().size(), 3u);
}

TEST_F(FileUtilsTest, WithoutTheEnvironmentTheBuildResourcesComeFirst) {
    // Overrides the fixture's value for this test only; it is undone when the body ends, before
    // the fixture's own restore.
    ScopedEnvironment unset("KLONDIKE_RESOURCE_DIR", nullptr);
    FileUtils::destroyInstance();
    // The path added in SetUp went away with the old instance, so it has to be added again.
    files()->addSearchPath(scratch / "added");
    const std::vector<std::string>& paths = files()->getSearchPaths();
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[1], scratch / "added");
    // Holds only as long as the build's resource folder, which is searched first, has no both.txt
    // of its own.
    EXPECT_EQ(files()->getStringFromFile("both.txt"), "from added");
}

TEST_F(FileUtilsTest, MissingFileReadsEmptyWithOneLogLine) {
    LogCapture log;
    EXPECT_FALSE(files()->isFileExist("missing.txt"));
    EXPECT_EQ(files()->fullPathForFilename("missing.txt"), "");
    EXPECT_EQ(log.size(), 0u) << "a lookup is a question, not a failure";

    EXPECT_EQ(files()->getStringFromFile("missing.txt"), "");
    EXPECT_TRUE(files()->getDataFromFile("missing.txt").empty());
    // One line for each of the two reads above; the lookups before them added none.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log.texts()[0], "FileUtils: cannot read \"missing.txt\"");

    // A directory is not a file.
    EXPECT_FALSE(files()->isFileExist("sub"));
}

TEST_F(FileUtilsTest, BinaryAndEmptyFilesReadWhole) {
    std::string bytes;
    for (int i = 0; i < 50000; ++i) {
        // 7 and 256 share no factor, so the bytes run through all 256 values, starting with 0. A
        // read that stops at a zero byte or alters line ends would show.
        bytes.push_back(static_cast<char>(i * 7 % 256));
    }
    scratch.write("added/blob.bin", bytes);
    scratch.write("added/empty.txt", "");
    LogCapture log;
    const std::vector<std::uint8_t> data = files()->getDataFromFile("blob.bin");
    EXPECT_EQ(std::string(data.begin(), data.end()), bytes);
    EXPECT_EQ(files()->getStringFromFile("blob.bin"), bytes);
    EXPECT_EQ(files()->getStringFromFile("empty.txt"), "");
    EXPECT_EQ(log.size(), 0u);
}

TEST_F(FileUtilsTest, NamesReachingOutsideTheSearchPathsAreRefused) {
    // The names climb out directly, climb out through a real sub-folder, end at a search path
    // itself, or are absolute. The one through added/.. begins with a search path as text yet
    // resolves outside it, so a plain prefix comparison would let it pass.
    const std::string refused[] = {
        "../outside.txt",        "sub/../../outside.txt",          "..",          "sub/..",
        scratch / "outside.txt", scratch / "added/../outside.txt", "/etc/passwd",
    };
    for (const std::string& name : refused) {
        SCOPED_TRACE(name);
        // A new capture for each name starts the counts below at zero.
        LogCapture log;
        EXPECT_EQ(files()->fullPathForFilename(name), "");
        EXPECT_EQ(files()->getStringFromFile(name), "");
        // One refusal comes from the lookup and one from the read. The total of 2 also shows that
        // a refused read adds no "cannot read" line.
        EXPECT_EQ(log.count("FileUtils: refusing \"" + name + "\""), 2);
        EXPECT_EQ(log.size(), 2u);
    }
}

TEST_F(FileUtilsTest, NamesThatStayInsideAreFound) {
    // Two dots climb only when they are a whole path component, so a search for ".." anywhere in
    // the name would wrongly refuse these two files.
    scratch.write("added/..dots.txt", "dots lead the name");
    scratch.write("added/x..y.txt", "dots inside the name");
    LogCapture log;
    EXPECT_EQ(files()->getStringFromFile("./only-added.txt"), "only in added");
    EXPECT_EQ(files()->getStringFromFile("..dots.txt"), "dots lead the name");
    EXPECT_EQ(files()->getStringFromFile("x..y.txt"), "dots inside the name");
    // A full path handed out by the lookup reads back.
    EXPECT_EQ(files()->getStringFromFile(files()->fullPathForFilename("sub/nested.txt")), "nested");
    EXPECT_EQ(log.size(), 0u);
}

// The chosen set's sub-folder comes first under each search path, the path itself next, so
// shared files still resolve; a later search path's sub-folder never beats an earlier path.
TEST_F(FileUtilsTest, ResolutionFoldersComeFirstUnderEachSearchPath) {
    scratch.write("first/sd/picture.png", "half from first");
    scratch.write("first/picture.png", "full from first");
    scratch.write("added/sd/only-half.png", "half from added");
    scratch.write("added/sd/both.txt", "half from added");
    LogCapture log;
    files()->setSearchResolutionsOrder({"sd"});
    EXPECT_EQ(files()->getSearchResolutionsOrder(), std::vector<std::string>{"sd"});

    struct Case {
        const char* name;
        const char* content;
        bool inResolutionFolder;
    };
    // both.txt shows the order: first/sd has none, first/both.txt matches next, and
    // added/sd/both.txt is not reached. only-half.png is found only once the search gets to
    // added/sd.
    const Case cases[] = {
        {"picture.png", "half from first", true}, {"only-half.png", "half from added", true},
        {"both.txt", "from first", false},        {"only-added.txt", "only in added", false},
        {"sub/nested.txt", "nested", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(files()->getStringFromFile(c.name), c.content);
        EXPECT_EQ(files()->isInResolutionDirectory(files()->fullPathForFilename(c.name)),
                  c.inResolutionFolder);
    }
    // A name may still point into the folder itself.
    EXPECT_EQ(files()->getStringFromFile("sd/both.txt"), "half from added");
    EXPECT_EQ(log.size(), 0u);

    files()->setSearchResolutionsOrder({});
    EXPECT_EQ(files()->getStringFromFile("picture.png"), "full from first");
    EXPECT_FALSE(files()->isInResolutionDirectory(files()->fullPathForFilename("picture.png")));
    // The answer depends on the order now set, not on the path: the same sd folder no longer
    // counts once the list is cleared.
    EXPECT_FALSE(files()->isInResolutionDirectory(scratch / "first/sd/picture.png"));
}

TEST_F(FileUtilsTest, ResolutionFoldersMustBeRelativeSubFolders) {
    LogCapture log;
    files()->setSearchResolutionsOrder(
        {"", ".", "..", "../first", "sd/../..", "/tmp", "sd/", "./sd", "hd"});
    // Spellings of one folder count once.
    EXPECT_EQ(files()->getSearchResolutionsOrder(), (std::vector<std::string>{"sd", "hd"}));
    // The quotes are part of the text looked for, so ".." does not also match the line about
    // "../first".
    for (const char* refused :
         {"\"\"", "\".\"", "\"..\"", "\"../first\"", "\"sd/../..\"", "\"/tmp\""}) {
        EXPECT_EQ(log.count(std::string("FileUtils: ignoring the resolution folder ") + refused), 1)
            << refused;
    }
    // Nine entries give six refusals; the other three are "sd/" and "./sd", which both become
    // "sd", and "hd". Dropping the repeated spelling is not logged.
    EXPECT_EQ(log.size(), 6u);
    // Nothing outside the search paths becomes reachable.
    EXPECT_EQ(files()->getStringFromFile("outside.txt"), "");
}

TEST(FileUtilsDataDirectoryTest, SetDirectoryThenXdgDataHomeThenHome) {
    struct Case {
        const char* set;
        const char* xdg;
        const char* home;
        std::string expected;
    };
    // A directory set by the program is returned unchanged, while /xdg gains a klondike folder. A
    // relative XDG_DATA_HOME is passed over just like an unset one, and the path under HOME is
    // used.
    const Case cases[] = {
        {"/chosen", "/xdg", "/home/player", "/chosen"},
        {"", "/xdg", "/home/player", "/xdg/klondike"},
        {"", "relative/xdg", "/home/player", "/home/player/.local/share/klondike"},
        {"", nullptr, "/home/player", "/home/player/.local/share/klondike"},
        {"", "", "/home/player", "/home/player/.local/share/klondike"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        ScopedEnvironment xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnvironment home("HOME", c.home);
        // Starts each row without the directory set by the row before.
        FileUtils::destroyInstance();
        FileUtils::getInstance()->setDataDirectory(c.set);
        EXPECT_EQ(FileUtils::getInstance()->getDataDirectory(), c.expected);
    }
    // There is no fixture to clean up here, so the last row's instance is dropped before another
    // test can pick it up.
    FileUtils::destroyInstance();
}

} // namespace
