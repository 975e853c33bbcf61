# A player's two sessions from the command line: ten minutes of play, then ten hours away and a
# second start from the same data folder, which must find the same board and pay the time away.
#   cmake -DLAIRKEEP=<path to lairkeep> -DWORK=<scratch folder> -P ContinueSave.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT LAIRKEEP OR NOT WORK)
  message(FATAL_ERROR "usage: cmake -DLAIRKEEP=<lairkeep> -DWORK=<folder> -P ContinueSave.cmake")
endif()
set(data "${WORK}/data")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

# Runs the game headless with the given arguments; sets <out> to its summary (the last line).
function(play out)
  execute_process(COMMAND "${LAIRKEEP}" --headless --data-dir "${data}" ${ARGN}
                  OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr RESULT_VARIABLE rc)
  string(STRIP "${stdout}" stdout)
  string(REGEX REPLACE ".*\n" "" last "${stdout}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "lairkeep ${ARGN} exited with ${rc}\n${stdout}\n${stderr}")
  endif()
  string(JSON errors ERROR_VARIABLE bad GET "${last}" errors)
  if(bad OR NOT errors EQUAL 0)
    message(FATAL_ERROR "lairkeep ${ARGN}: no clean summary (${bad}):\n${last}\n${stderr}")
  endif()
  set(${out} "${last}" PARENT_SCOPE)
endfunction()

# The board as saved: one entry per slot, -1 where it is empty.
function(saved_board out)
  set(file "${data}/Monster1/gameData.txt")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "no save at ${file}")
  endif()
  file(READ "${file}" text)
  string(JSON board ERROR_VARIABLE bad GET "${text}" entries w0_levelData s)
  if(bad)
    message(FATAL_ERROR "the save has no board: ${bad}")
  endif()
  string(REPLACE "," ";" board "${board}")
  set(${out} "${board}" PARENT_SCOPE)
endfunction()

# The first session is a player who follows the tutorial and plays on (a board left in the
# tutorial would pay nothing for the time away).
play(first --bot --seconds 600 --seed 7)
saved_board(before)
string(JSON away1 GET "${first}" awayGold)
if(NOT away1 EQUAL 0)
  message(FATAL_ERROR "a first start paid ${away1} gold for time away")
endif()
set(monsters 0)
foreach(level IN LISTS before)
  if(level GREATER_EQUAL 0)
    math(EXPR monsters "${monsters} + 1")
  endif()
endforeach()
if(monsters LESS 3)
  message(FATAL_ERROR "ten minutes of play left only ${monsters} monsters: ${before}")
endif()

play(second --seconds 10 --seed 8 --away 36000)
saved_board(after)
string(JSON away2 GET "${second}" awayGold)
if(NOT away2 GREATER 0)
  message(FATAL_ERROR "ten hours away paid nothing:\n${second}")
endif()
# Every monster of the first session is still on its tile (nobody merged in between).
list(LENGTH before count)
list(LENGTH after count2)
if(NOT count EQUAL count2)
  message(FATAL_ERROR "the board changed size: ${before} / ${after}")
endif()
math(EXPR lastIndex "${count} - 1")
foreach(i RANGE ${lastIndex})
  list(GET before ${i} a)
  list(GET after ${i} b)
  if(a GREATER_EQUAL 0 AND NOT a EQUAL b)
    message(FATAL_ERROR "tile ${i} held ${a} and now holds ${b}: ${before} / ${after}")
  endif()
endforeach()

# Started again at once: the second session's clock ran ten hours ahead, so this one is earlier
# than the save. Time away is never negative: nothing is paid.
play(third --seconds 1 --seed 9)
string(JSON away3 GET "${third}" awayGold)
if(NOT away3 EQUAL 0)
  message(FATAL_ERROR "a clock earlier than the save paid ${away3} gold")
endif()

message(STATUS "continued: ${monsters} monsters kept, ${away2} gold for ten hours away")
file(REMOVE_RECURSE "${WORK}")
