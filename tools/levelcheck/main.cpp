// levelcheck: lints level files and proves them winnable with the exhaustive solver.
#include <iostream>
#include <string>
#include <vector>

#include "tools/levelcheck/LevelCheck.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return Brisklane::LevelTools::RunLevelCheck(args, std::cout, std::cerr);
}
