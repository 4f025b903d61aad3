// Runs the real tanglehop executable and collects its exit status and output.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/core/TestSupport.h"

namespace AppTests {

struct RunResult {
    int status = -1;
    std::string out;
    std::vector<std::string> errorLines;
};

inline std::string Quote(const std::string& arg) {
    std::string quoted = "'";
    for (char c : arg)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// Runs the binary with `args`; its standard output and error go to stdout.txt and stderr.txt
// in `folder`. `shellPrefix` runs in the same shell first (a resource limit, say).
inline RunResult RunTangleHop(const std::vector<std::string>& args,
                              const std::filesystem::path& folder,
                              const std::string& shellPrefix = "") {
    // Appended piece by piece: GCC 12 at -O2 reports a false -Wrestrict on "literal" +
    // std::string.
    std::string command = shellPrefix;
    command += Quote(TANGLEHOP_BINARY);
    for (const std::string& arg : args) {
        command += ' ';
        command += Quote(arg);
    }
    const std::string out = (folder / "stdout.txt").string();
    const std::string err = (folder / "stderr.txt").string();
    command += " </dev/null >";
    command += Quote(out);
    command += " 2>";
    command += Quote(err);
    const int raw = std::system(command.c_str());
    RunResult result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = TestSupport::ReadFile(out);
    result.errorLines = Lines(TestSupport::ReadFile(err));
    return result;
}

}  // namespace AppTests
