# Dependence between the layers runs one way: engine/ at the bottom; persistence/, presentation/
# and services/ above it; the game (game/, story/) above those; app/ on top; tests, bench and fuzz
# over everything. A wrong include must fail the build, not wait for a review, so no target has
# the source tree as its include root: each layer gets a folder under the build tree holding
# links to its own source folders (build/include/<layer>/<folder> -> <folder>), and sees the
# folders of the layers below only because it links them. persistence/ including
# "game/board/GameManager.h" then finds no such file and does not compile.
function(lairkeep_include_root layer)
  set(root ${CMAKE_BINARY_DIR}/include/${layer})
  file(MAKE_DIRECTORY ${root})
  foreach(folder ${ARGN})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endforeach()
  set(LAIRKEEP_ROOT_${layer} ${root} PARENT_SCOPE)
endfunction()

# lairkeep_layer(<layer> FOLDERS <source folders> [DEPENDS <layer targets below>] [EXCLUDE <regex>]):
# the static library lairkeep_<layer> of every .cpp in its folders, picked up by glob as files come.
function(lairkeep_layer layer)
  cmake_parse_arguments(L "" "EXCLUDE" "FOLDERS;DEPENDS" ${ARGN})
  set(patterns "")
  foreach(folder ${L_FOLDERS})
    list(APPEND patterns ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  endforeach()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${patterns})
  if(L_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${L_EXCLUDE}")
  endif()
  lairkeep_include_root(${layer} ${L_FOLDERS})
  add_library(lairkeep_${layer} STATIC ${sources})
  target_include_directories(lairkeep_${layer} PUBLIC ${LAIRKEEP_ROOT_${layer}})
  target_link_libraries(lairkeep_${layer} PUBLIC ${L_DEPENDS})
endfunction()
