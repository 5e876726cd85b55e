/*
 * Checks that the options for the Java VM name a class archive exactly when its file lies beside
 * the jar.
 */
#include "desktop/JavaSide.h"
#include "tests/desktop/ProgramRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using desktop_testing::RunDirectory;

// With an empty `expected` this counts archive options for whatever path; otherwise the whole
// option must match. rfind from position 0 is a prefix test.
int archiveOptions(const std::vector<std::string>& options, const std::string& expected) {
    return static_cast<int>(std::count_if(options.begin(), options.end(), [&](const auto& o) {
        return o.rfind("-XX:SharedArchiveFile=", 0) == 0 && (expected.empty() || o == expected);
    }));
}

TEST(JavaSideOptionsTest, TheClassArchiveBesideTheJarGoesToTheVmOnlyWhenItIsThere) {
    RunDirectory dir("javaside");
    const fs::path jar = dir.path() / "klondike.jar";
    EXPECT_EQ(archiveOptions(desktop::JavaSide::vmOptions(jar.string()), ""), 0);

    // The temporary stream closes at the semicolon, so the file is there before the options are
    // asked for again.
    std::ofstream(dir.path() / "klondike.jsa") << "archive";
    const std::vector<std::string> options = desktop::JavaSide::vmOptions(jar.string());
    EXPECT_EQ(
        archiveOptions(options, "-XX:SharedArchiveFile=" + (dir.path() / "klondike.jsa").string()),
        1);
    // The program's own options stay.
    EXPECT_EQ(std::count(options.begin(), options.end(), "-Xrs"), 1);
}

} // namespace
