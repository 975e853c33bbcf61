# An hour of the scripted player recorded, then played again from the recording alone (no bot):
# both print the same summary but for what the machine measures, and the replay says that every
# once-a-second check of the state agreed.
#   cmake -DLAIRKEEP=<path to lairkeep> -DWORK=<scratch folder> -P Replay.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT LAIRKEEP OR NOT WORK)
  message(FATAL_ERROR "usage: cmake -DLAIRKEEP=<lairkeep> -DWORK=<folder> -P Replay.cmake")
endif()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

function(last_line text result)
  string(STRIP "${text}" text)
  string(REGEX REPLACE ".*\n" "" last "${text}")
  foreach(machine wall speed peakMemoryMB)
    string(JSON last REMOVE "${last}" ${machine})
  endforeach()
  set(${result} "${last}" PARENT_SCOPE)
endfunction()

execute_process(COMMAND "${LAIRKEEP}" --headless --bot --seconds 3600 --seed 3 --record "${WORK}/r.lkrec"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the recorded run failed (${rc}):\n${err}")
endif()
last_line("${out}" recorded)
execute_process(COMMAND "${LAIRKEEP}" --replay "${WORK}/r.lkrec"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT err MATCHES "The replay reached the recorded state: 3599 checks")
  message(FATAL_ERROR "the replay did not reach the recorded state (${rc}):\n${err}")
endif()
last_line("${out}" replayed)
if(NOT recorded STREQUAL replayed)
  message(FATAL_ERROR "the replay's summary differs:\n${recorded}\n${replayed}")
endif()
message(STATUS "recorded and replayed alike: ${replayed}")

# A recording that was cut, or is no recording, is refused with its reason.
file(READ "${WORK}/r.lkrec" whole)
string(SUBSTRING "${whole}" 0 5000 cut)
file(WRITE "${WORK}/cut.lkrec" "${cut}")
file(WRITE "${WORK}/foreign.lkrec" "just some text\n")
foreach(case "cut|cut short" "foreign|not a Lairkeep recording")
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 name)
  list(GET parts 1 says)
  execute_process(COMMAND "${LAIRKEEP}" --replay "${WORK}/${name}.lkrec" ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 2 OR NOT err MATCHES "${says}")
    message(FATAL_ERROR "the ${name} recording was not refused (${rc}):\n${err}")
  endif()
endforeach()
