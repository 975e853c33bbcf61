# `lairkeep --check-story` as an author meets it: broken story files each get their own reason,
# a good one beside them still says "ok", the exit code is 1 when one does not play and 2 for a
# command line without files.
#   cmake -DLAIRKEEP=<path to lairkeep> -DWORK=<scratch folder> -DSAMPLE=<sample story> -P CheckStoryFaults.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT LAIRKEEP OR NOT WORK OR NOT SAMPLE)
  message(FATAL_ERROR "usage: cmake -DLAIRKEEP=<lairkeep> -DWORK=<folder> -DSAMPLE=<story> -P CheckStoryFaults.cmake")
endif()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

set(story "\"objectTypeJsonParser\": \"lairkeep.story.Story, lairkeep_story\"")
set(list "\"objectTypeJsonParser\": \"lairkeep.story.StoryElement[], lairkeep_story\"")
set(link "\"objectTypeJsonParser\": \"lairkeep.story.WeightedLink, lairkeep_story\"")
set(end "\"objectTypeJsonParser\": \"lairkeep.story.EndElement, lairkeep_story\"")
file(WRITE "${WORK}/unknown-kind.json"
  "{${story}, \"startID\": \"a\", \"storyElements\": {${list}, \"$values\": [{\"objectTypeJsonParser\": \"System.IO.File, mscorlib\"}]}}")
file(WRITE "${WORK}/text-weight.json"
  "{${story}, \"startID\": \"w\", \"storyElements\": {${list}, \"$values\": [{${link}, \"id\": \"w\", \"probability\": \"three\"}]}}")
file(WRITE "${WORK}/cut-short.json" "{${story}, \"startID\": \"a\", \"storyEle")
file(WRITE "${WORK}/lost-start.json"
  "{${story}, \"startID\": \"nowhere\", \"storyElements\": {${list}, \"$values\": [{${end}, \"id\": \"e\"}]}}")
string(REPEAT "[" 10000 open)
string(REPEAT "]" 10000 close)
file(WRITE "${WORK}/deep.json" "${open}${close}")

set(files unknown-kind text-weight cut-short lost-start deep)
set(args "")
foreach(f ${files})
  list(APPEND args "${WORK}/${f}.json")
endforeach()
execute_process(COMMAND "${LAIRKEEP}" --check-story ${args} "${SAMPLE}" "${WORK}/missing.json"
                OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr RESULT_VARIABLE rc TIMEOUT 120)
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "broken stories gave exit code '${rc}', not 1:\n${stdout}\n${stderr}")
endif()
function(expect line)
  string(FIND "${stdout}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "missing '${line}' in:\n${stdout}\n${stderr}")
  endif()
endfunction()
expect("${WORK}/unknown-kind.json: storyElements[0].objectTypeJsonParser: unknown kind \"System.IO.File, mscorlib\"\n")
expect("${WORK}/text-weight.json: storyElements[0].probability: expected a whole number\n")
expect("${WORK}/cut-short.json: 1:")
expect("not valid JSON")
expect("${WORK}/lost-start.json: the start 'nowhere' names no element\n")
expect("${WORK}/lost-start.json: warning: element e: no path from the start reaches this page\n")
expect("${WORK}/deep.json: objects and lists are nested deeper than 16 levels\n")
expect("${SAMPLE}: ok\n")
expect("${WORK}/missing.json: cannot be read")

execute_process(COMMAND "${LAIRKEEP}" --check-story "${SAMPLE}"
                OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr RESULT_VARIABLE rc TIMEOUT 60)
if(NOT rc EQUAL 0 OR NOT stdout STREQUAL "${SAMPLE}: ok\n")
  message(FATAL_ERROR "the sample story alone gave '${rc}':\n${stdout}\n${stderr}")
endif()
execute_process(COMMAND "${LAIRKEEP}" --check-story
                OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr RESULT_VARIABLE rc TIMEOUT 60)
if(NOT rc EQUAL 2)
  message(FATAL_ERROR "--check-story without files gave '${rc}', not 2:\n${stdout}\n${stderr}")
endif()
message(STATUS "broken stories are told apart")
file(REMOVE_RECURSE "${WORK}")
