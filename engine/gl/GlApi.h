// OpenGL ES 3.0 entry points, loaded at run time from the platform's GL (SDL_GL_GetProcAddress
// on the desktop, WebGL 2 in the browser) so that no GL library is linked. Only ES 3.0 functions
// are listed on purpose: the desktop driver offers more, phones may not.
#pragma once

#define GL_GLES_PROTOTYPES 0
#include <GLES3/gl3.h>

#include <string>

namespace Engine {

#define ENGINE_GL_FUNCTIONS(X)                                   \
    X(ActiveTexture, PFNGLACTIVETEXTUREPROC)                     \
    X(AttachShader, PFNGLATTACHSHADERPROC)                       \
    X(BindAttribLocation, PFNGLBINDATTRIBLOCATIONPROC)           \
    X(BindBuffer, PFNGLBINDBUFFERPROC)                           \
    X(BindFramebuffer, PFNGLBINDFRAMEBUFFERPROC)                 \
    X(BindRenderbuffer, PFNGLBINDRENDERBUFFERPROC)               \
    X(BindTexture, PFNGLBINDTEXTUREPROC)                         \
    X(BindVertexArray, PFNGLBINDVERTEXARRAYPROC)                 \
    X(BlendFuncSeparate, PFNGLBLENDFUNCSEPARATEPROC)             \
    X(BufferData, PFNGLBUFFERDATAPROC)                           \
    X(BufferSubData, PFNGLBUFFERSUBDATAPROC)                     \
    X(CheckFramebufferStatus, PFNGLCHECKFRAMEBUFFERSTATUSPROC)   \
    X(Clear, PFNGLCLEARPROC)                                     \
    X(ClearColor, PFNGLCLEARCOLORPROC)                           \
    X(ClearDepthf, PFNGLCLEARDEPTHFPROC)                         \
    X(ClientWaitSync, PFNGLCLIENTWAITSYNCPROC)                   \
    X(ColorMask, PFNGLCOLORMASKPROC)                             \
    X(CompileShader, PFNGLCOMPILESHADERPROC)                     \
    X(CreateProgram, PFNGLCREATEPROGRAMPROC)                     \
    X(CreateShader, PFNGLCREATESHADERPROC)                       \
    X(DeleteBuffers, PFNGLDELETEBUFFERSPROC)                     \
    X(DeleteFramebuffers, PFNGLDELETEFRAMEBUFFERSPROC)           \
    X(DeleteProgram, PFNGLDELETEPROGRAMPROC)                     \
    X(DeleteRenderbuffers, PFNGLDELETERENDERBUFFERSPROC)         \
    X(DeleteShader, PFNGLDELETESHADERPROC)                       \
    X(DeleteSync, PFNGLDELETESYNCPROC)                           \
    X(DeleteTextures, PFNGLDELETETEXTURESPROC)                   \
    X(DeleteVertexArrays, PFNGLDELETEVERTEXARRAYSPROC)           \
    X(DepthFunc, PFNGLDEPTHFUNCPROC)                             \
    X(DepthMask, PFNGLDEPTHMASKPROC)                             \
    X(Disable, PFNGLDISABLEPROC)                                 \
    X(DrawArrays, PFNGLDRAWARRAYSPROC)                           \
    X(DrawBuffers, PFNGLDRAWBUFFERSPROC)                         \
    X(DrawElements, PFNGLDRAWELEMENTSPROC)                       \
    X(DrawElementsInstanced, PFNGLDRAWELEMENTSINSTANCEDPROC)     \
    X(Enable, PFNGLENABLEPROC)                                   \
    X(FenceSync, PFNGLFENCESYNCPROC)                             \
    X(Finish, PFNGLFINISHPROC)                                   \
    X(EnableVertexAttribArray, PFNGLENABLEVERTEXATTRIBARRAYPROC) \
    X(FramebufferRenderbuffer, PFNGLFRAMEBUFFERRENDERBUFFERPROC) \
    X(FramebufferTexture2D, PFNGLFRAMEBUFFERTEXTURE2DPROC)       \
    X(GenBuffers, PFNGLGENBUFFERSPROC)                           \
    X(GenFramebuffers, PFNGLGENFRAMEBUFFERSPROC)                 \
    X(GenRenderbuffers, PFNGLGENRENDERBUFFERSPROC)               \
    X(GenTextures, PFNGLGENTEXTURESPROC)                         \
    X(GenVertexArrays, PFNGLGENVERTEXARRAYSPROC)                 \
    X(GenerateMipmap, PFNGLGENERATEMIPMAPPROC)                   \
    X(GetError, PFNGLGETERRORPROC)                               \
    X(GetIntegerv, PFNGLGETINTEGERVPROC)                         \
    X(GetProgramInfoLog, PFNGLGETPROGRAMINFOLOGPROC)             \
    X(GetProgramiv, PFNGLGETPROGRAMIVPROC)                       \
    X(GetShaderInfoLog, PFNGLGETSHADERINFOLOGPROC)               \
    X(GetShaderiv, PFNGLGETSHADERIVPROC)                         \
    X(GetString, PFNGLGETSTRINGPROC)                             \
    X(GetUniformLocation, PFNGLGETUNIFORMLOCATIONPROC)           \
    X(LinkProgram, PFNGLLINKPROGRAMPROC)                         \
    X(PixelStorei, PFNGLPIXELSTOREIPROC)                         \
    X(PolygonOffset, PFNGLPOLYGONOFFSETPROC)                     \
    X(ReadPixels, PFNGLREADPIXELSPROC)                           \
    X(RenderbufferStorage, PFNGLRENDERBUFFERSTORAGEPROC)         \
    X(Scissor, PFNGLSCISSORPROC)                                 \
    X(ShaderSource, PFNGLSHADERSOURCEPROC)                       \
    X(TexImage2D, PFNGLTEXIMAGE2DPROC)                           \
    X(TexParameteri, PFNGLTEXPARAMETERIPROC)                     \
    X(TexStorage2D, PFNGLTEXSTORAGE2DPROC)                       \
    X(TexSubImage2D, PFNGLTEXSUBIMAGE2DPROC)                     \
    X(Uniform1f, PFNGLUNIFORM1FPROC)                             \
    X(Uniform1i, PFNGLUNIFORM1IPROC)                             \
    X(Uniform2f, PFNGLUNIFORM2FPROC)                             \
    X(Uniform3fv, PFNGLUNIFORM3FVPROC)                           \
    X(Uniform4fv, PFNGLUNIFORM4FVPROC)                           \
    X(UniformMatrix4fv, PFNGLUNIFORMMATRIX4FVPROC)               \
    X(UseProgram, PFNGLUSEPROGRAMPROC)                           \
    X(VertexAttribDivisor, PFNGLVERTEXATTRIBDIVISORPROC)         \
    X(VertexAttribPointer, PFNGLVERTEXATTRIBPOINTERPROC)         \
    X(Viewport, PFNGLVIEWPORTPROC)

// ES 3.0 functions that a platform may lack (WebGL 2 has no program binaries); null there, and
// their users do without.
#define ENGINE_GL_OPTIONAL_FUNCTIONS(X)            \
    X(GetProgramBinary, PFNGLGETPROGRAMBINARYPROC) \
    X(ProgramBinary, PFNGLPROGRAMBINARYPROC)       \
    X(ProgramParameteri, PFNGLPROGRAMPARAMETERIPROC)

struct GlFunctions {
#define ENGINE_GL_DECLARE(name, type) type name = nullptr;
    ENGINE_GL_FUNCTIONS(ENGINE_GL_DECLARE)
    ENGINE_GL_OPTIONAL_FUNCTIONS(ENGINE_GL_DECLARE)
#undef ENGINE_GL_DECLARE
};

// The loaded entry points of the current context (one GL context at a time is assumed).
extern GlFunctions gl;

// Loads every entry point from the current GL context of the platform (GlContext.cpp,
// WebGlContext.cpp). False, with the reason in *error, when the driver lacks one (named) or the
// context is not OpenGL ES 3 (WebGL 2 reports itself as ES 3.0).
bool LoadGlFunctions(std::string* error);

// The same through `lookup`, the platform's "glName" to address function.
using GlProcLookup = void* (*)(const char* name);
bool LoadGlFunctionsFrom(GlProcLookup lookup, std::string* error);

}  // namespace Engine
