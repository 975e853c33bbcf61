# Dependence between the layers runs one way, and the build itself says so: a file of a layer
# compiles against its own headers and those of the layers below it, and an include that points
# upward is not found at all.
#   cmake -DCXX=<compiler> -DROOTS=<build>/include -DWORK=<dir> -P LayerIncludes.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT CXX OR NOT ROOTS OR NOT WORK)
  message(FATAL_ERROR "usage: cmake -DCXX=<c++> -DROOTS=<build>/include -DWORK=<dir> -P LayerIncludes.cmake")
endif()
file(MAKE_DIRECTORY "${WORK}")

# layer;the layers it sees;the header it includes;whether that must compile
set(cases
  "persistence|engine persistence|persistence/SaveData.h|yes"
  "persistence|engine persistence|game/board/GameManager.h|no"
  "engine|engine|engine/core/Random.h|yes"
  "engine|engine|presentation/Palette.h|no"
  "engine|engine|persistence/SaveData.h|no"
  "game|engine persistence presentation services game|game/board/UpgradeType.h|yes"
  "game|engine persistence presentation services game|app/Runner.h|no"
)
set(n 0)
foreach(c IN LISTS cases)
  string(REPLACE "|" ";" c "${c}")
  list(GET c 0 layer)
  list(GET c 1 seen)
  list(GET c 2 header)
  list(GET c 3 must)
  string(REPLACE " " ";" seen "${seen}")
  set(flags "")
  foreach(s IN LISTS seen)
    list(APPEND flags "-I${ROOTS}/${s}")
  endforeach()
  math(EXPR n "${n} + 1")
  set(src "${WORK}/case${n}.cpp")
  file(WRITE "${src}" "#include \"${header}\"\nint main() { return 0; }\n")
  execute_process(COMMAND "${CXX}" -std=c++20 -fsyntax-only ${flags} "${src}"
                  RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
  if(must STREQUAL "yes" AND NOT rc EQUAL 0)
    message(FATAL_ERROR "${layer} should see ${header}, but:\n${err}")
  endif()
  if(must STREQUAL "no")
    if(rc EQUAL 0)
      message(FATAL_ERROR "${layer} compiled an include of ${header}, a layer above it")
    endif()
    get_filename_component(name "${header}" NAME)
    if(NOT err MATCHES "${name}: No such file")
      message(FATAL_ERROR "${layer} including ${header} failed, but not for want of the header:\n${err}")
    endif()
  endif()
endforeach()
message(STATUS "${n} includes checked across the layers")
