# Every story the game ships, and the sample story of the tests, reads and plays: `lairkeep
# --check-story` says "ok" for each and exits with 0. The shipped stories are found when the test
# runs, so a story added later is checked without touching this file.
#   cmake -DLAIRKEEP=<path to lairkeep> -DCONTENT=<content folder> -DSAMPLE=<sample story> -P CheckStories.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT LAIRKEEP OR NOT CONTENT OR NOT SAMPLE)
  message(FATAL_ERROR "usage: cmake -DLAIRKEEP=<lairkeep> -DCONTENT=<content> -DSAMPLE=<story> -P CheckStories.cmake")
endif()
file(GLOB shipped "${CONTENT}/stories/*.json")
list(SORT shipped)
set(files ${shipped} "${SAMPLE}")
execute_process(COMMAND "${LAIRKEEP}" --check-story ${files}
                OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr RESULT_VARIABLE rc TIMEOUT 120)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "a story does not play (exit code '${rc}'):\n${stdout}\n${stderr}")
endif()
foreach(file ${files})
  string(FIND "${stdout}" "${file}: ok\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "no 'ok' for ${file}:\n${stdout}\n${stderr}")
  endif()
endforeach()
list(LENGTH shipped count)
message(STATUS "${count} shipped stories and the sample story play")
