# Two hours of play by the scripted player under the sanitizers, in two sittings on one data
# folder with ten minutes away between them. Every simulated second the game checks what must
# always hold; a broken invariant, an error or a sanitizer report fails the run.
#   cmake -DLAIRKEEP=<path to lairkeep> -DWORK=<scratch folder> -P Soak.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT LAIRKEEP OR NOT WORK)
  message(FATAL_ERROR "usage: cmake -DLAIRKEEP=<lairkeep> -DWORK=<folder> -P Soak.cmake")
endif()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

function(sitting clock)
  execute_process(COMMAND "${LAIRKEEP}" --headless --bot --seconds 3600 --seed 4 --data-dir "${WORK}"
                          --clock ${clock}
                  OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr RESULT_VARIABLE rc)
  string(STRIP "${stdout}" stdout)
  string(REGEX REPLACE ".*\n" "" last "${stdout}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the sitting from ${clock} ended with ${rc}\n${last}\n${stderr}")
  endif()
  string(JSON errors GET "${last}" errors)
  string(JSON memory GET "${last}" peakMemoryMB)
  if(NOT errors EQUAL 0)
    message(FATAL_ERROR "errors in the sitting from ${clock}: ${last}\n${stderr}")
  endif()
  message(STATUS "sitting from ${clock}: ${last}")
endfunction()

sitting(2027:3:1:9:0:0)
sitting(2027:3:1:10:10:0)
