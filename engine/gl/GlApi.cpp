#include "engine/gl/GlApi.h"

#include <SDL.h>

namespace Engine {

GlFunctions gl;

bool LoadGlFunctions(std::string* error) {
#define ENGINE_GL_LOAD(name, type)                                       \
    gl.name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name)); \
    if (!gl.name) {                                                      \
        if (error) *error = "the GL driver has no gl" #name;             \
        return false;                                                    \
    }
    ENGINE_GL_FUNCTIONS(ENGINE_GL_LOAD)
#undef ENGINE_GL_LOAD
    return true;
}

}  // namespace Engine
