// The headless runner's script reader on any text: a script is read or refused with a reason.
#include <cstdlib>

#include "FuzzSupport.h"
#include "apps/tanglehop/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    const auto script = TangleHop::ParseScript(Fuzz::Text(data, size), "fuzz.json", &error);
    if (!script && error.empty()) std::abort();
    if (script && !(script->dt > 0.0f)) std::abort();  // time always moves on
    return 0;
}
