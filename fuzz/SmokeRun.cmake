# One short fuzz run for ctest: every seed first, then new inputs for SECONDS seconds.
# New inputs go to a scratch folder emptied first, so the run never writes into the source tree
# and does not depend on what an earlier run found. Any crash, hang, leak or sanitizer report
# fails the test; the input that did it is kept under ARTIFACTS.
#   cmake -DFUZZER=... -DWORK=... -DARTIFACTS=... -DNAME=... -DSECONDS=... -DSEEDS="a|b" [-DDICT=...]
#         -P SmokeRun.cmake

string(REPLACE "|" ";" seeds "${SEEDS}")
set(dict "")
if(DICT)
  set(dict "-dict=${DICT}")
endif()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}" "${ARTIFACTS}")

set(ENV{UBSAN_OPTIONS} "print_stacktrace=1:halt_on_error=1")
execute_process(
  COMMAND "${FUZZER}" -max_total_time=${SECONDS} -timeout=5 -rss_limit_mb=2048 -print_final_stats=1 ${dict}
          "-artifact_prefix=${ARTIFACTS}/${NAME}-" "${WORK}" ${seeds}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "fuzz target ${NAME} failed (${rc}); the input is under ${ARTIFACTS}/${NAME}-*; "
                      "run `${FUZZER} <that file>` to see it again")
endif()
