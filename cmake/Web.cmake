# The browser build (Emscripten). The libraries come from build/web-deps (scripts/web-deps.sh
# builds them from Debian's sources); the header-only ones are Debian's own, seen through a folder
# of links so that nothing else of the machine's /usr/include comes into a WebAssembly build.
set(LAIRKEEP_WEB_DEPS "${CMAKE_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH "The web libraries")
set(LAIRKEEP_WEB_OUT "${CMAKE_SOURCE_DIR}/build/web" CACHE PATH "Where the page goes")
if(NOT EXISTS "${LAIRKEEP_WEB_DEPS}/lib/cmake/SDL2")
  message(FATAL_ERROR "No web libraries in ${LAIRKEEP_WEB_DEPS}: run scripts/web-deps.sh (make web does)")
endif()
# clang 14 with libc++ 14: coroutines are still the experimental ones (see DESIGN.md). clang's -Wall
# also warns of what g++ does not (overloads hidden by an override, unused private fields); the
# desktop build is where warnings stop the build, here they are shown.
add_compile_options(-Wno-deprecated-experimental-coroutine -Wno-overloaded-virtual
  -Wno-error=unused-private-field)
# A routine that awaits another hands over to it by a tail call, which WebAssembly has only with
# this feature (Chrome 112, Firefox 121, Safari 18.2 and later).
add_compile_options(-mtail-call)
add_link_options(-mtail-call)
# The rasteriser's loops in vector instructions where the compiler finds them (same browsers).
add_compile_options(-msimd128)
set(LAIRKEEP_CONTENT_PATH "/content")  # packed into lairkeep.data there
set(LAIRKEEP_TESTS OFF CACHE BOOL "" FORCE)
set(LAIRKEEP_BENCH OFF CACHE BOOL "" FORCE)
list(APPEND CMAKE_PREFIX_PATH "${LAIRKEEP_WEB_DEPS}")
list(APPEND CMAKE_FIND_ROOT_PATH "${LAIRKEEP_WEB_DEPS}")

# Ours, never the SDL of Emscripten's own ports that its sysroot announces.
foreach(pkg SDL2 SDL2_ttf SDL2_image SDL2_mixer fmt)
  set(${pkg}_DIR "${LAIRKEEP_WEB_DEPS}/lib/cmake/${pkg}" CACHE PATH "" FORCE)
endforeach()
find_package(SDL2 REQUIRED CONFIG)
find_package(Freetype REQUIRED)
find_package(SDL2_ttf REQUIRED CONFIG)
# SDL2_image reads PNG with its own stb code, yet its config still asks for libpng; it links none.
add_library(PNG::PNG INTERFACE IMPORTED)
find_package(SDL2_image REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)
find_package(fmt REQUIRED CONFIG)
set(ZLIB_ROOT "${LAIRKEEP_WEB_DEPS}")
find_package(ZLIB REQUIRED)
foreach(lib SDL2 SDL2_ttf SDL2_image SDL2_mixer)
  if(NOT TARGET ${lib}::${lib} AND TARGET ${lib}::${lib}-static)
    add_library(${lib}::${lib} ALIAS ${lib}::${lib}-static)
  endif()
endforeach()

set(headers "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${headers}")
foreach(dir nlohmann CLI tweeny)
  if(NOT EXISTS "/usr/include/${dir}")
    message(FATAL_ERROR "/usr/include/${dir} is missing: scripts/install-deps.sh installs it")
  endif()
  file(CREATE_LINK "/usr/include/${dir}" "${headers}/${dir}" SYMBOLIC)
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${headers}")
add_library(CLI11::CLI11 INTERFACE IMPORTED)
set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${headers}")

# lairkeep_web_page(<target>): the game as build/web/: the page, its script, the WebAssembly and
# the data file holding the content and the fonts.
function(lairkeep_web_page target)
  set(out "${LAIRKEEP_WEB_OUT}")
  set(fonts /usr/share/fonts/truetype/dejavu)
  foreach(font DejaVuSans.ttf DejaVuSans-Bold.ttf)
    if(NOT EXISTS "${fonts}/${font}")
      message(FATAL_ERROR "${fonts}/${font} is missing: scripts/install-deps.sh installs fonts-dejavu-core")
    endif()
  endforeach()
  # SDL's browser code calls these two of Emscripten's library (sound and its callbacks); a file,
  # as their names begin with a dollar that no shell or build tool should see.
  file(WRITE "${CMAKE_BINARY_DIR}/web-library-funcs.json" "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
  file(GLOB_RECURSE content CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/content/*")
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME lairkeep SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${out}"
    LINK_DEPENDS "${CMAKE_SOURCE_DIR}/page/storage.js;${content}")
  target_link_options(${target} PRIVATE
    -sENVIRONMENT=web
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
    -sEXIT_RUNTIME=0
    -lidbfs.js -lGL
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/web-library-funcs.json"
    "-sEXPORTED_RUNTIME_METHODS=['ccall','UTF8ToString']"
    "--pre-js=${CMAKE_SOURCE_DIR}/page/storage.js"
    "--preload-file=${CMAKE_SOURCE_DIR}/content@/content"
    "--preload-file=${fonts}/DejaVuSans.ttf@${fonts}/DejaVuSans.ttf"
    "--preload-file=${fonts}/DejaVuSans-Bold.ttf@${fonts}/DejaVuSans-Bold.ttf")
  file(GLOB page CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/page/*.html" "${CMAKE_SOURCE_DIR}/page/*.css"
       "${CMAKE_SOURCE_DIR}/page/*.svg" "${CMAKE_SOURCE_DIR}/page/*.png")
  add_custom_target(lairkeep_page ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory "${out}"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${page} "${out}/"
    DEPENDS ${page} COMMENT "The page of the web build")
endfunction()
