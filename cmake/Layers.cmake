# One-way layers, enforced by the compiler. Every include is written from the repository root
# ("engine/core/World.h", "game/LevelData.h"), but no target sees the repository root itself:
# each layer has its own include root in the build tree, a folder that holds links to the
# top-level folders the layer may use and nothing else. An engine file that includes a game
# header therefore fails with "file not found".
#
#   tanglehop_layer(<target> <layer>)
#
# gives <target> the include root of <layer> (PUBLIC for libraries, so the targets that link it
# can include its headers; INTERFACE for header-only libraries; PRIVATE for executables). Every target that compiles sources must
# call it once; the configure step stops with a message naming any target that does not.

# Which top-level folders each layer may include. A folder that does not exist yet is linked
# all the same and shows up as soon as it is created.
set(TANGLEHOP_LAYERS engine quillmoor game corvantis app tools tests bench)
set(TANGLEHOP_LAYER_engine engine)
set(TANGLEHOP_LAYER_quillmoor engine quillmoor)
set(TANGLEHOP_LAYER_game engine game)
set(TANGLEHOP_LAYER_corvantis engine game quillmoor corvantis)
set(TANGLEHOP_LAYER_app engine game quillmoor corvantis apps)
set(TANGLEHOP_LAYER_tools engine game tools)
set(TANGLEHOP_LAYER_tests engine game quillmoor corvantis apps tools tests)
set(TANGLEHOP_LAYER_bench engine game quillmoor corvantis apps tools bench)

set(TANGLEHOP_LAYERS_DIR ${CMAKE_BINARY_DIR}/layers)

# Lays out <build>/layers/<layer>/<folder> -> <source>/<folder> for every layer, and removes
# links a layer no longer has.
function(tanglehop_make_layer_roots)
  foreach(layer IN LISTS TANGLEHOP_LAYERS)
    set(root ${TANGLEHOP_LAYERS_DIR}/${layer})
    file(MAKE_DIRECTORY ${root})
    file(GLOB present RELATIVE ${root} LIST_DIRECTORIES true ${root}/*)
    foreach(entry IN LISTS present)
      if(NOT entry IN_LIST TANGLEHOP_LAYER_${layer})
        file(REMOVE ${root}/${entry})
      endif()
    endforeach()
    foreach(folder IN LISTS TANGLEHOP_LAYER_${layer})
      set(link ${root}/${folder})
      if(IS_SYMLINK ${link})
        file(READ_SYMLINK ${link} points_to)
        if(points_to STREQUAL "${TANGLEHOP_ROOT}/${folder}")
          continue()
        endif()
      endif()
      file(REMOVE ${link})
      file(CREATE_LINK ${TANGLEHOP_ROOT}/${folder} ${link} SYMBOLIC)
    endforeach()
  endforeach()
endfunction()

function(tanglehop_layer target layer)
  if(NOT layer IN_LIST TANGLEHOP_LAYERS)
    message(FATAL_ERROR "tanglehop_layer(${target} ${layer}): unknown layer; the layers are "
                        "${TANGLEHOP_LAYERS} (cmake/Layers.cmake)")
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(scope PRIVATE)
  elseif(type STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  else()
    set(scope PUBLIC)
  endif()
  target_include_directories(${target} ${scope} ${TANGLEHOP_LAYERS_DIR}/${layer})
  set_property(TARGET ${target} PROPERTY TANGLEHOP_LAYER ${layer})
endfunction()

function(tanglehop_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    tanglehop_collect_targets(${sub} sub_targets)
    list(APPEND targets ${sub_targets})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Stops the configure step when a target compiles without a layer, or puts the repository root
# on its include path behind the layers' back.
function(tanglehop_check_layers)
  tanglehop_collect_targets(${CMAKE_SOURCE_DIR} targets)
  set(compiled STATIC_LIBRARY SHARED_LIBRARY MODULE_LIBRARY OBJECT_LIBRARY EXECUTABLE)
  set(problems "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type IN_LIST compiled)
      continue()
    endif()
    get_target_property(layer ${target} TANGLEHOP_LAYER)
    if(NOT layer)
      string(APPEND problems "\n  ${target}: no layer; call tanglehop_layer(${target} <layer>)")
    endif()
    get_target_property(dirs ${target} INCLUDE_DIRECTORIES)
    foreach(dir IN LISTS dirs)
      if(dir STREQUAL TANGLEHOP_ROOT OR dir STREQUAL "${TANGLEHOP_ROOT}/")
        string(APPEND problems
               "\n  ${target}: includes the repository root, which lets it reach every layer")
      endif()
    endforeach()
  endforeach()
  if(problems)
    message(FATAL_ERROR "Layering (see cmake/Layers.cmake, docs/conventions.md):${problems}")
  endif()
endfunction()

tanglehop_make_layer_roots()
