// The real program installed beside a copy of its data files, with one of its parts failing at a
// time (a data file missing or damaged, a Java side that throws): it still starts, the bot plays
// a whole game, and the log says what failed.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int countLines(const std::string& text, const std::string& part) {
    std::istringstream lines(text);
    int count = 0;
    for (std::string line; std::getline(lines, line);) {
        count += line.find(part) != std::string::npos ? 1 : 0;
    }
    return count;
}

// <dir>/bin/klondike finds its data files in <dir>/share/klondike/resources, as installed.
class FaultRunTest : public testing::Test {
protected:
    void SetUp() override {
        const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        dir = fs::temp_directory_path() /
              ("klondike_data_fault_" + std::to_string(::getpid()) + "_" + name);
        fs::remove_all(dir);
        fs::create_directories(dir / "bin");
        fs::copy_file(KLONDIKE_BINARY, dir / "bin/klondike");
        fs::permissions(dir / "bin/klondike", fs::perms::owner_all);
        resources = dir / "share/klondike/resources";
        fs::create_directories(resources.parent_path());
        fs::copy(KLONDIKE_RESOURCES, resources, fs::copy_options::recursive);
    }
    void TearDown() override {
        if (!HasFailure()) {
            fs::remove_all(dir);
        }
    }

    struct Run {
        int exitCode = -1;
        std::string lastLine;
        std::string err;
    };

    // `environment`: more NAME=value words for the program's environment.
    Run play(const std::string& store, const std::string& javaJar = KLONDIKE_JAVA_JAR,
             const std::string& environment = "") {
        // Without KLONDIKE_RESOURCE_DIR, which would put the build's own files first.
        const std::string command =
            "cd '" + dir.string() +
            "' && unset KLONDIKE_RESOURCE_DIR && SDL_AUDIODRIVER=dummy "
            "KLONDIKE_JAVA_JAR='" +
            javaJar + "' " + environment + " timeout -s KILL 120 bin/klondike " +
            "--headless --autoplay --seed 3 --data-dir " + store + " 2>stderr.txt";
        Run result;
        FILE* out = ::popen(command.c_str(), "r");
        if (!out) {
            ADD_FAILURE() << "cannot start " << command;
            return result;
        }
        std::string text;
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) {
            text.append(buffer, n);
        }
        const int status = ::pclose(out);
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        while (!text.empty() && text.back() == '\n') {
            text.pop_back();
        }
        result.lastLine = text.substr(text.rfind('\n') + 1);
        result.err = readFile(dir / "stderr.txt");
        return result;
    }

    fs::path dir;
    fs::path resources;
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
            const Run r = play("store" + std::to_string(store++));
            EXPECT_EQ(r.exitCode, 0) << r.err;
            EXPECT_TRUE(std::regex_match(r.lastLine, finished)) << r.lastLine << "\n" << r.err;
            EXPECT_EQ(countLines(r.err, file), 1) << r.err;
        }
        std::ofstream(path, std::ios::binary) << good;
    }
}

TEST_F(FaultRunTest, AJavaSideThatThrowsFromEveryMethodLeavesTheGamePlaying) {
    const Run r = play("store", THROWING_JAVA_JAR);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(std::regex_match(r.lastLine, std::regex(R"(autoplay: won moves=\d+ time=\d+\.\d)")))
        << r.lastLine << "\n"
        << r.err;
    // The Java side was reached, and what it threw was reported and cleared.
    EXPECT_GT(countLines(r.err, "throwing Java side"), 0) << r.err;
}

TEST_F(FaultRunTest, WithoutAJavaVMLibraryTheGameStartsAndPlaysWithOneLogLine) {
    // The program needs no libjvm to load: it opens one when it starts the Java side.
    const Run needed = [&] {
        Run result;
        FILE* out = ::popen(("readelf -d '" + (dir / "bin/klondike").string() + "'").c_str(), "r");
        char buffer[4096];
        for (std::size_t n; out && (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) {
            result.err.append(buffer, n);
        }
        result.exitCode = out ? WEXITSTATUS(::pclose(out)) : -1;
        return result;
    }();
    ASSERT_EQ(needed.exitCode, 0) << "readelf failed";
    EXPECT_GT(countLines(needed.err, "(NEEDED)"), 0) << needed.err;
    EXPECT_EQ(countLines(needed.err, "libjvm"), 0) << needed.err;

    const Run r = play("store", KLONDIKE_JAVA_JAR, "KLONDIKE_LIBJVM=/nonexistent/libjvm.so");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(std::regex_match(r.lastLine, std::regex(R"(autoplay: won moves=\d+ time=\d+\.\d)")))
        << r.lastLine << "\n"
        << r.err;
    EXPECT_EQ(countLines(r.err, "no Java VM library (tried /nonexistent/libjvm.so: "), 1) << r.err;
    EXPECT_EQ(countLines(r.err, "EmbeddedJvm"), 1) << r.err;
}

} // namespace
