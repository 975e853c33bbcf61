# Two games started at once on one data folder: one plays, the other says the folder is in use
# and leaves at once, without a word more and without a summary.
#   cmake -DLAIRKEEP=<path to lairkeep> -DWORK=<scratch folder> -P SharedFolder.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT LAIRKEEP OR NOT WORK)
  message(FATAL_ERROR "usage: cmake -DLAIRKEEP=<lairkeep> -DWORK=<folder> -P SharedFolder.cmake")
endif()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(data "${WORK}/data")
set(play --headless --seconds 30 --data-dir "${data}")

# Thirty seconds of play take a fraction of a second: when the two happen not to overlap (both
# played), they are started again.
set(overlapped FALSE)
foreach(attempt RANGE 1 10)
  file(REMOVE_RECURSE "${data}")
  # The two commands of one execute_process run at the same time.
  execute_process(
    COMMAND sh -c "exec \"$0\" \"$@\" > \"${WORK}/a.out\" 2> \"${WORK}/a.err\"" "${LAIRKEEP}" ${play}
    COMMAND sh -c "exec \"$0\" \"$@\" > \"${WORK}/b.out\" 2> \"${WORK}/b.err\"" "${LAIRKEEP}" ${play}
    RESULTS_VARIABLE codes TIMEOUT 120)
  list(GET codes 0 a)
  list(GET codes 1 b)
  if(a EQUAL 0 AND b EQUAL 0)
    continue()
  endif()
  if(a EQUAL 0 AND b EQUAL 2)
    set(winner a)
    set(loser b)
  elseif(a EQUAL 2 AND b EQUAL 0)
    set(winner b)
    set(loser a)
  else()
    file(READ "${WORK}/a.err" aerr)
    file(READ "${WORK}/b.err" berr)
    message(FATAL_ERROR "two games on one folder exited with ${a} and ${b}:\n${aerr}\n${berr}")
  endif()
  set(overlapped TRUE)
  break()
endforeach()
if(NOT overlapped)
  message(FATAL_ERROR "ten times the two games did not run at the same time; both played")
endif()

file(READ "${WORK}/${loser}.err" said)
file(READ "${WORK}/${loser}.out" printed)
string(STRIP "${said}" said)
if(NOT said STREQUAL "Lairkeep is already running on ${data}; close it first.")
  message(FATAL_ERROR "the second game did not say plainly why it left:\n${said}")
endif()
if(NOT printed STREQUAL "")
  message(FATAL_ERROR "the second game played: ${printed}")
endif()

file(READ "${WORK}/${winner}.out" stdout)
string(STRIP "${stdout}" stdout)
string(REGEX REPLACE ".*\n" "" last "${stdout}")
string(JSON errors ERROR_VARIABLE bad GET "${last}" errors)
if(bad OR NOT errors EQUAL 0)
  file(READ "${WORK}/${winner}.err" stderr)
  message(FATAL_ERROR "the game that had the folder did not end cleanly (${bad}):\n${last}\n${stderr}")
endif()
if(NOT EXISTS "${data}/Monster1/gameData.txt")
  message(FATAL_ERROR "the game that had the folder left no save")
endif()

# Its lock is gone with it: the next start plays.
execute_process(COMMAND "${LAIRKEEP}" ${play} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE stderr)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "a start after both ended exited with ${rc}:\n${stderr}")
endif()
message(STATUS "one folder, two games: ${winner} played, ${loser} left with code 2")
file(REMOVE_RECURSE "${WORK}")
