// Small file helpers shared by the stores that keep their state in files.
#pragma once

#include <filesystem>

namespace Engine {

// Where a corrupt file is kept aside: "<file>.corrupt", or the first free "<file>.corrupt.N",
// so that an older kept file is never replaced.
std::filesystem::path CorruptFileAsideName(const std::filesystem::path& file);

}  // namespace Engine
