# An hour of play by the scripted player: it must fight its way through a zone or more, buy
# upgrades, take boosts and bonuses, see its fallen monsters revived, and log no error.
#   cmake -DLAIRKEEP=<path to lairkeep> -P BotPlays.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT LAIRKEEP)
  message(FATAL_ERROR "usage: cmake -DLAIRKEEP=<lairkeep> -P BotPlays.cmake")
endif()
execute_process(COMMAND "${LAIRKEEP}" --headless --bot --seconds 3600 --seed 1
                OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr RESULT_VARIABLE rc)
string(STRIP "${stdout}" stdout)
string(REGEX REPLACE ".*\n" "" last "${stdout}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "lairkeep exited with ${rc}\n${last}\n${stderr}")
endif()
foreach(field errors kills zone upgrades merges boosts autoMerges revives)
  string(JSON ${field} ERROR_VARIABLE bad GET "${last}" ${field})
  if(bad)
    message(FATAL_ERROR "the summary has no ${field}: ${last}")
  endif()
endforeach()
if(NOT errors EQUAL 0 OR kills LESS 30 OR zone LESS 2 OR upgrades LESS 1 OR merges LESS 50 OR boosts LESS 3
   OR autoMerges LESS 10 OR revives LESS 1)
  message(FATAL_ERROR "the bot played badly: ${last}")
endif()
message(STATUS "bot: ${last}")
