#pragma once
// Running the real program from a test, as a player or a script would: in a directory of the
// test's own, with its environment changed where the test says, its messages caught in files,
// and a run that hangs killed.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace desktop_testing {

namespace fs = std::filesystem;

struct ProgramRun {
    int exitCode = -1; // -1 when killed by a signal or given up on
    std::string out;
    std::string err;

    // The last line the program wrote to stdout, without its line break.
    std::string lastLine() const {
        std::string text = out;
        while (!text.empty() && text.back() == '\n') {
            text.pop_back();
        }
        return text.substr(text.rfind('\n') + 1);
    }
};

// The whole file, or empty when it cannot be read.
inline std::string readFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// How many lines of `text` contain `part`.
inline int countLines(const std::string& text, const std::string& part) {
    std::istringstream lines(text);
    int count = 0;
    for (std::string line; std::getline(lines, line);) {
        count += line.find(part) != std::string::npos ? 1 : 0;
    }
    return count;
}

// A fresh directory under the system's temporary one, named after the running test and made
// unique by mkdtemp, so that checkouts and runs side by side never share one. It goes with
// everything in it when the test passed, and stays for a look when it failed.
class RunDirectory {
public:
    explicit RunDirectory(const std::string& kind) {
        const std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::string pattern =
            fs::temp_directory_path() / ("klondike_" + kind + "_" + test + "_XXXXXX");
        if (::mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "cannot make a directory like " << pattern;
        }
        root = pattern;
    }
    ~RunDirectory() {
        if (testing::Test::HasFailure()) {
            std::cerr << "kept for a look: " << root.string() << "\n";
            return;
        }
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    RunDirectory(const RunDirectory&) = delete;
    RunDirectory& operator=(const RunDirectory&) = delete;

    const fs::path& path() const { return root; }
    fs::path operator/(const fs::path& name) const { return root / name; }

private:
    fs::path root;
};

// Names to set in the program's environment, or to unset (a null value).
using Environment = std::vector<std::pair<std::string, const char*>>;
// Called every 20 ms while the program runs, with its pid and its messages so far.
using WhileRunning = std::function<void(pid_t, const std::string& err)>;

// Runs `args` (the program first) in `dir`, without sound and with `environment`, its stdout and
// stderr in dir/stdout.txt and dir/stderr.txt; a run still going after `giveUp` is killed and
// fails the test.
inline ProgramRun runProgram(const fs::path& dir, std::vector<std::string> args,
                             const Environment& environment = {},
                             const WhileRunning& whileRunning = {},
                             std::chrono::seconds giveUp = std::chrono::seconds(120)) {
    const fs::path outPath = dir / "stdout.txt";
    const fs::path errPath = dir / "stderr.txt";
    // `whileRunning` must not read an earlier run's messages before the child truncates them.
    fs::remove(outPath);
    fs::remove(errPath);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(dir.c_str()) != 0) {
            ::_exit(126);
        }
        ::dup2(::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
        ::dup2(::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        for (const auto& [key, value] : environment) {
            value ? ::setenv(key.c_str(), value, 1) : ::unsetenv(key.c_str());
        }
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ProgramRun result;
    int status = 0;
    const auto end = std::chrono::steady_clock::now() + giveUp;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            ADD_FAILURE() << args.front() << " did not end within " << giveUp.count() << " s";
            break;
        }
        if (whileRunning) {
            whileRunning(pid, readFile(errPath));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    }
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    return result;
}

} // namespace desktop_testing
