# Ten minutes of play by the scripted player, twice with the same seed: the summaries must be
# the same to the last bit, but for what the machine measures (wall time, speed, memory). Both
# start at the same date-time, so they cannot fall on two sides of midnight.
#   cmake -DLAIRKEEP=<path to lairkeep> -P Determinism.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT LAIRKEEP)
  message(FATAL_ERROR "usage: cmake -DLAIRKEEP=<lairkeep> -P Determinism.cmake")
endif()

function(play out)
  execute_process(COMMAND "${LAIRKEEP}" --headless --bot --seconds 600 --seed 11 --clock 2027:3:1:12:0:0
                  OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr RESULT_VARIABLE rc)
  string(STRIP "${stdout}" stdout)
  string(REGEX REPLACE ".*\n" "" last "${stdout}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "lairkeep exited with ${rc}\n${last}\n${stderr}")
  endif()
  foreach(clock wall speed peakMemoryMB)
    string(JSON last ERROR_VARIABLE bad REMOVE "${last}" ${clock})
    if(bad)
      message(FATAL_ERROR "the summary has no ${clock}: ${last}")
    endif()
  endforeach()
  set(${out} "${last}" PARENT_SCOPE)
endfunction()

play(first)
play(second)
if(NOT first STREQUAL second)
  message(FATAL_ERROR "the same seed played differently:\n${first}\n${second}")
endif()
message(STATUS "same summary twice: ${first}")
