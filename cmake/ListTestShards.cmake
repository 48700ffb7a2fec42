# Run as a script after a test program is linked: writes its ctest entries, one per shard.
# In: EXE, NAME, OUT, WORKDIR; optional LABEL (set on every entry) and ONE_PER_TEST (one
# entry per test, named NAME.Suite.Test, so that long tests run side by side; such tests take
# seconds each, so ctest starts them before the shards of quick tests when it has no timings
# of an earlier run, as in a fresh clone).
set(tests_per_shard 15)
set(max_shards 12)
set(ENV{ASAN_OPTIONS} "detect_leaks=0")
execute_process(COMMAND "${EXE}" --gtest_list_tests
  OUTPUT_VARIABLE listing RESULT_VARIABLE rc WORKING_DIRECTORY "${WORKDIR}" TIMEOUT 120)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${rc}):\n${listing}")
endif()
if(ONE_PER_TEST)
  set(content "")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suite "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([A-Za-z0-9_/]+)\\.")
      set(suite "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^  ([A-Za-z0-9_/]+)")
      set(test "${NAME}.${suite}.${CMAKE_MATCH_1}")
      string(APPEND content
        "add_test([=[${test}]=] [=[${EXE}]=] [=[--gtest_filter=${suite}.${CMAKE_MATCH_1}]=])\n"
        "set_tests_properties([=[${test}]=] PROPERTIES WORKING_DIRECTORY [=[${WORKDIR}]=]"
        " LABELS [=[${LABEL}]=] COST 30 ENVIRONMENT [=[ASAN_OPTIONS=detect_leaks=0]=])\n")
    endif()
  endforeach()
  file(WRITE "${OUT}.tmp" "${content}")
  file(RENAME "${OUT}.tmp" "${OUT}")
  return()
endif()
# Test lines are the indented ones.
string(REGEX MATCHALL "\n  [^\n]+" tests "\n${listing}")
list(LENGTH tests count)
math(EXPR shards "(${count} + ${tests_per_shard} - 1) / ${tests_per_shard}")
if(shards LESS 1)
  set(shards 1)
elseif(shards GREATER max_shards)
  set(shards ${max_shards})
endif()
set(content "")
math(EXPR last "${shards} - 1")
foreach(index RANGE ${last})
  math(EXPR number "${index} + 1")
  set(test "${NAME}.${number}of${shards}")
  string(APPEND content
    "add_test([=[${test}]=] [=[${EXE}]=])\n"
    "set_tests_properties([=[${test}]=] PROPERTIES WORKING_DIRECTORY [=[${WORKDIR}]=]"
    " ENVIRONMENT [=[ASAN_OPTIONS=detect_leaks=0;GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}]=])\n")
endforeach()
file(WRITE "${OUT}.tmp" "${content}")
file(RENAME "${OUT}.tmp" "${OUT}")
