# The browser build (emcmake cmake): the Debian packages the desktop build finds are not in
# emscripten's sysroot, and their headers cannot be reached through /usr/include without
# glibc's headers coming along. So the header-only libraries are seen through a folder of links
# in the build tree, behind the same target names find_package gives on the desktop.
set(TANGLEHOP_WEB_HEADERS ${CMAKE_BINARY_DIR}/web-headers)
file(MAKE_DIRECTORY ${TANGLEHOP_WEB_HEADERS})
foreach(library nlohmann glm stb)
  if(NOT EXISTS /usr/include/${library})
    message(FATAL_ERROR "The browser build needs /usr/include/${library} (scripts/setup.sh)")
  endif()
  if(NOT IS_SYMLINK ${TANGLEHOP_WEB_HEADERS}/${library})
    file(CREATE_LINK /usr/include/${library} ${TANGLEHOP_WEB_HEADERS}/${library} SYMBOLIC)
  endif()
endforeach()

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${TANGLEHOP_WEB_HEADERS})
add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm SYSTEM INTERFACE ${TANGLEHOP_WEB_HEADERS})
# pkg-config's stb puts the stb folder itself on the path ("stb_image_write.h"), and Debian's
# libstb brings the image loader's code, which is compiled here instead.
add_library(tanglehop_web_stb STATIC ${TANGLEHOP_ROOT}/web/StbImage.c)
tanglehop_layer(tanglehop_web_stb engine)
target_include_directories(tanglehop_web_stb SYSTEM PRIVATE ${TANGLEHOP_WEB_HEADERS}/stb)
add_library(PkgConfig::STB INTERFACE IMPORTED)
target_include_directories(PkgConfig::STB SYSTEM INTERFACE
  ${TANGLEHOP_WEB_HEADERS} ${TANGLEHOP_WEB_HEADERS}/stb)
target_link_libraries(PkgConfig::STB INTERFACE tanglehop_web_stb)

# Standard headers the toolchain's C++ library lacks (web/include); catching exceptions is off
# in emscripten unless asked for; a coroutine that resumes another one on suspending (symmetric
# transfer) compiles to a WebAssembly tail call.
add_compile_options(-isystem ${TANGLEHOP_ROOT}/web/include -fexceptions -mtail-call)
add_link_options(-fexceptions -mtail-call)

# The desktop's tests, benchmarks and tools need SDL2 and a desktop GL.
set(TANGLEHOP_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(TANGLEHOP_BUILD_BENCHMARKS OFF CACHE BOOL "" FORCE)
