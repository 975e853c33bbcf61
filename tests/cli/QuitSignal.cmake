# A headless run sent SIGTERM, SIGINT or SIGHUP stops through its normal end: it saves, prints
# its summary and exits with 128 + the signal.
#   cmake -DLAIRKEEP=<path to lairkeep> -DWORK=<scratch folder> -P QuitSignal.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT LAIRKEEP OR NOT WORK)
  message(FATAL_ERROR "usage: cmake -DLAIRKEEP=<lairkeep> -DWORK=<folder> -P QuitSignal.cmake")
endif()

foreach(signal TERM INT HUP)
  set(data "${WORK}/${signal}")
  file(REMOVE_RECURSE "${data}")
  file(MAKE_DIRECTORY "${data}")
  # A day of play, stopped after five seconds of wall time (the sanitised build takes two or more to
  # start on a busy machine, and the run must be under way when the signal comes).
  execute_process(
    COMMAND sh -c "\"$0\" --headless --bot --seconds 86400 --seed 5 --data-dir \"$1\" & pid=$!; sleep 5; kill -${signal} $pid; wait $pid"
            "${LAIRKEEP}" "${data}"
    OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr RESULT_VARIABLE rc)
  if(signal STREQUAL "TERM")
    set(expected 143)
  elseif(signal STREQUAL "INT")
    set(expected 130)
  else()
    set(expected 129)
  endif()
  if(NOT rc EQUAL expected)
    message(FATAL_ERROR "SIG${signal}: exited with ${rc}, not ${expected}\n${stdout}\n${stderr}")
  endif()
  string(STRIP "${stdout}" stdout)
  string(REGEX REPLACE ".*\n" "" last "${stdout}")
  string(JSON seconds ERROR_VARIABLE bad GET "${last}" seconds)
  if(bad OR NOT seconds GREATER 0 OR NOT seconds LESS 86400)
    message(FATAL_ERROR "SIG${signal}: no summary of a cut-short run (${bad}):\n${last}\n${stderr}")
  endif()
  set(file "${data}/Monster1/gameData.txt")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "SIG${signal}: nothing saved at ${file}")
  endif()
  file(READ "${file}" text)
  string(JSON merges ERROR_VARIABLE bad GET "${text}" entries stat_merges d)
  if(bad OR NOT merges GREATER 0)
    message(FATAL_ERROR "SIG${signal}: the save holds no progress (${bad})")
  endif()
  message(STATUS "SIG${signal}: saved after ${seconds} s of play, ${merges} merges")
endforeach()
file(REMOVE_RECURSE "${WORK}")
