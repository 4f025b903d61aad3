#include "engine/core/Files.h"

#include <string>
#include <system_error>

namespace Engine {

std::filesystem::path CorruptFileAsideName(const std::filesystem::path& file) {
    std::filesystem::path aside = file;
    aside += ".corrupt";
    std::error_code ec;
    for (int n = 1; std::filesystem::exists(aside, ec); ++n) {
        aside = file;
        aside += ".corrupt." + std::to_string(n);
    }
    return aside;
}

}  // namespace Engine
