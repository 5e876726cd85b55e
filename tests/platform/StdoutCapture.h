#pragma once

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

// Sends file descriptor 1 to a temporary file between construction and `finish`: the Java VM
// writes its -Xcheck:jni warnings there, not through C's stdio.
class StdoutCapture {
public:
    StdoutCapture() {
        std::fflush(stdout);
        file = std::tmpfile();
        saved = dup(1);
        if (file && saved >= 0) {
            dup2(fileno(file), 1);
        }
    }
    ~StdoutCapture() { finish(); }
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    // Restores descriptor 1 and returns what was written meanwhile.
    std::string finish() {
        if (saved >= 0) {
            std::fflush(stdout);
            dup2(saved, 1);
            close(saved);
            saved = -1;
            std::rewind(file);
            char buffer[4096];
            std::size_t read = 0;
            while ((read = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
                text.append(buffer, read);
            }
            std::fclose(file);
            file = nullptr;
        }
        return text;
    }

private:
    std::FILE* file = nullptr;
    int saved = -1;
    std::string text;
};
