// The game executable: a window by default, or the scripted headless runner.
#include <iostream>
#include <string>
#include <vector>

#include "apps/tanglehop/AppOptions.h"
#include "apps/tanglehop/HeadlessRunner.h"
#include "apps/tanglehop/WindowedRunner.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const auto options = TangleHop::ParseAppOptions(args, &error);
    if (!options) {
        // One line, so that scripts and CI logs show the problem itself.
        std::cerr << "tanglehop: " << error << " (see tanglehop --help)\n";
        return 2;
    }
    if (options->help) {
        std::cout << TangleHop::AppUsage();
        return 0;
    }
    if (options->headless) return TangleHop::RunHeadless(*options, std::cerr);
    return TangleHop::RunWindowed(*options, std::cerr);
}
