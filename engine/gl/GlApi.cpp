/*
 * Fills the shared table of GL entry points through the platform's lookup, then calls the
 * just-loaded GetString to check that the context is ES 3.
 */
#include "engine/gl/GlApi.h"

#include <cstring>

namespace Engine {

GlFunctions gl;

bool LoadGlFunctionsFrom(GlProcLookup lookup, std::string* error) {
// The return leaves the enclosing function at the first missing name, so entries loaded before it
// stay set in gl after a failure.
#define ENGINE_GL_LOAD(name, type)                           \
    gl.name = reinterpret_cast<type>(lookup("gl" #name));    \
    if (!gl.name) {                                          \
        if (error) *error = "the GL driver has no gl" #name; \
        return false;                                        \
    }
    ENGINE_GL_FUNCTIONS(ENGINE_GL_LOAD)
#undef ENGINE_GL_LOAD
#define ENGINE_GL_LOAD_OPTIONAL(name, type) gl.name = reinterpret_cast<type>(lookup("gl" #name));
    ENGINE_GL_OPTIONAL_FUNCTIONS(ENGINE_GL_LOAD_OPTIONAL)
#undef ENGINE_GL_LOAD_OPTIONAL
    const auto* version = reinterpret_cast<const char*>(gl.GetString(GL_VERSION));
    // Eleven characters stop before the minor version: "OpenGL ES 3.2" passes, "OpenGL ES 2.0"
    // fails. Null is tested first because strncmp needs a real string.
    if (!version || std::strncmp(version, "OpenGL ES 3", 11) != 0) {
        if (error)
            *error = std::string("the driver gave no OpenGL ES 3 context but ") +
                     (version ? version : "nothing");
        return false;
    }
    return true;
}

}  // namespace Engine
