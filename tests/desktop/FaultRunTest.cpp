// The real program installed beside a copy of its data files, with one of its parts failing at a
// time (a data file missing or damaged, a Java side that throws): it still starts, the bot plays
// a whole game, and the log says what failed.
#include "tests/desktop/ProgramRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace {

namespace fs = std::filesystem;
using desktop_testing::countLines;
using desktop_testing::ProgramRun;
using desktop_testing::readFile;

// <dir>/bin/klondike finds its data files in <dir>/share/klondike/resources, as installed.
class FaultRunTest : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "bin");
        fs::copy_file(KLONDIKE_BINARY, program);
        fs::permissions(program, fs::perms::owner_all);
        fs::create_directories(resources.parent_path());
        fs::copy(KLONDIKE_RESOURCES, resources, fs::copy_options::recursive);
    }

    // A whole game by the bot on the settings store `store`, with the Java side `javaJar` and
    // more of the environment from `environment`.
    ProgramRun play(const std::string& store, const std::string& javaJar = KLONDIKE_JAVA_JAR,
                    desktop_testing::Environment environment = {}) {
        // Without KLONDIKE_RESOURCE_DIR, which would put the build's own files first.
        environment.insert(environment.begin(), {{"KLONDIKE_RESOURCE_DIR", nullptr},
                                                 {"KLONDIKE_JAVA_JAR", javaJar.c_str()}});
        return desktop_testing::runProgram(
            dir.path(),
            {program.string(), "--headless", "--autoplay", "--seed", "3", "--data-dir", store},
            environment);
    }

    desktop_testing::RunDirectory dir{"fault"};
    const fs::path program = dir / "bin/klondike";
    const fs::path resources = dir / "share/klondike/resources";
};

TEST_F(FaultRunTest, AMissingOrDamagedDataFileIsNamedOnceAndTheGamePlaysOn) {
    const std::regex finished(R"(autoplay: (won|stuck) moves=\d+ time=\d+\.\d)");
    const char* const files[] = {
        "cards-compressor.plist",         // the card atlas
        "cards-compressor.png",           // its picture
        "nbg1-compressor.jpg",            // the table background
        "rounded-x-mplus-2p-regular.ttf", // the font of the texts
        "decide18.mp3",                   // a sound
        "particle_clear.plist",           // the win's particles
        "Localized_en",                   // the language file
    };
    int store = 0;
    for (const char* file : files) {
        const fs::path path = resources / file;
        ASSERT_TRUE(fs::exists(path)) << file;
        const std::string good = readFile(path);
        for (const bool missing : {true, false}) {
            SCOPED_TRACE(std::string(file) + (missing ? " missing" : " damaged"));
            if (missing) {
                fs::remove(path);
            } else {
                std::ofstream(path, std::ios::binary) << std::string("garbage\0\xff\x01", 10);
            }
            const ProgramRun r = play("store" + std::to_string(store++));
            EXPECT_EQ(r.exitCode, 0) << r.err;
            EXPECT_TRUE(std::regex_match(r.lastLine(), finished)) << r.lastLine() << "\n" << r.err;
            EXPECT_EQ(countLines(r.err, file), 1) << r.err;
        }
        std::ofstream(path, std::ios::binary) << good;
    }
}

TEST_F(FaultRunTest, AJavaSideThatThrowsFromEveryMethodLeavesTheGamePlaying) {
    const ProgramRun r = play("store", THROWING_JAVA_JAR);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(
        std::regex_match(r.lastLine(), std::regex(R"(autoplay: won moves=\d+ time=\d+\.\d)")))
        << r.lastLine() << "\n"
        << r.err;
    // The Java side was reached, and what it threw was reported and cleared.
    EXPECT_GT(countLines(r.err, "throwing Java side"), 0) << r.err;
}

TEST_F(FaultRunTest, WithoutAJavaVMLibraryTheGameStartsAndPlaysWithOneLogLine) {
    // The program needs no libjvm to load: it opens one when it starts the Java side.
    const ProgramRun needed =
        desktop_testing::runProgram(dir.path(), {"readelf", "-d", program.string()});
    ASSERT_EQ(needed.exitCode, 0) << needed.err;
    EXPECT_GT(countLines(needed.out, "(NEEDED)"), 0) << needed.out;
    EXPECT_EQ(countLines(needed.out, "libjvm"), 0) << needed.out;

    const ProgramRun r =
        play("store", KLONDIKE_JAVA_JAR, {{"KLONDIKE_LIBJVM", "/nonexistent/libjvm.so"}});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(
        std::regex_match(r.lastLine(), std::regex(R"(autoplay: won moves=\d+ time=\d+\.\d)")))
        << r.lastLine() << "\n"
        << r.err;
    EXPECT_EQ(countLines(r.err, "no Java VM library (tried /nonexistent/libjvm.so: "), 1) << r.err;
    EXPECT_EQ(countLines(r.err, "EmbeddedJvm"), 1) << r.err;
}

} // namespace
