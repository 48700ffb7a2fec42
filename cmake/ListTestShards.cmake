# Run as a script after a test program is linked: writes its ctest entries, one per shard.
# In: EXE, NAME, OUT, WORKDIR, TIMEOUT (seconds, set on every entry); optional LABEL (set on
# every entry), ONE_PER_TEST (one entry per test, named NAME.Suite.Test, so that long tests run
# side by side; such tests take seconds each, so ctest starts them before the shards of quick
# tests when it has no timings of an earlier run, as in a fresh clone), APART (suites or single
# tests as Suite.Test, apart at ':', that are entries of their own as with ONE_PER_TEST while the
# other tests go in shards),
# SHARDS (the number of shards) and COST (the shards' cost for ctest's order); LSAN_SUPPRESSIONS
# (the leak checker's suppression file, set on every entry and on the listing; empty: none).
cmake_policy(SET CMP0057 NEW)  # if(... IN_LIST ...)
set(tests_per_shard 15)
set(max_shards 12)
# Leaks are looked for in every entry (and in the programs it starts, which inherit the
# environment); only what the libraries keep for the life of a process is suppressed.
# Thread storage is not scanned (use_tls=0): clang 14's checker reads a bogus range for the
# thread storage of modules loaded later (the web engine's, and seen in other processes too) and
# ends the process with "Tracer caught signal 11". What a thread still running keeps there for its
# life registers itself as a root instead (foundation/ThreadStorageRoot.h).
set(environment "")
set(separator "")
if(LSAN_SUPPRESSIONS)
  set(options "suppressions=${LSAN_SUPPRESSIONS}:print_suppressions=0:use_tls=0")
  set(environment "LSAN_OPTIONS=${options}")
  set(ENV{LSAN_OPTIONS} "${options}")
  set(separator ";")
endif()
execute_process(COMMAND "${EXE}" --gtest_list_tests
  OUTPUT_VARIABLE listing RESULT_VARIABLE rc WORKING_DIRECTORY "${WORKDIR}" TIMEOUT 120)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${rc}):\n${listing}")
endif()
string(REPLACE ":" ";" apart "${APART}")
set(content "")
set(others 0)
string(REPLACE "\n" ";" lines "${listing}")
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z0-9_/]+)\\.")
    set(suite "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^  ([A-Za-z0-9_/]+)")
    if(ONE_PER_TEST OR suite IN_LIST apart OR "${suite}.${CMAKE_MATCH_1}" IN_LIST apart)
      set(test "${NAME}.${suite}.${CMAKE_MATCH_1}")
      string(APPEND content
        "add_test([=[${test}]=] [=[${EXE}]=] [=[--gtest_filter=${suite}.${CMAKE_MATCH_1}]=])\n"
        "set_tests_properties([=[${test}]=] PROPERTIES WORKING_DIRECTORY [=[${WORKDIR}]=]"
        " LABELS [=[${LABEL}]=] COST 30 TIMEOUT ${TIMEOUT} ENVIRONMENT [=[${environment}]=])\n")
    else()
      math(EXPR others "${others} + 1")
    endif()
  endif()
endforeach()
if(NOT ONE_PER_TEST AND others GREATER 0)
  if(SHARDS)
    set(shards ${SHARDS})
  else()
    math(EXPR shards "(${others} + ${tests_per_shard} - 1) / ${tests_per_shard}")
    if(shards GREATER max_shards)
      set(shards ${max_shards})
    endif()
  endif()
  # The shards run every test but those apart.
  set(filter "")
  if(apart)
    set(patterns "")
    foreach(name IN LISTS apart)
      if(name MATCHES "\\.")
        list(APPEND patterns "${name}")
      else()
        list(APPEND patterns "${name}.*")
      endif()
    endforeach()
    string(REPLACE ";" ":" filter "${patterns}")
    set(filter ";GTEST_FILTER=-${filter}")
  endif()
  set(properties "")
  if(LABEL)
    string(APPEND properties " LABELS [=[${LABEL}]=]")
  endif()
  if(COST)
    string(APPEND properties " COST ${COST}")
  endif()
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    math(EXPR number "${index} + 1")
    set(test "${NAME}.${number}of${shards}")
    string(APPEND content
      "add_test([=[${test}]=] [=[${EXE}]=])\n"
      "set_tests_properties([=[${test}]=] PROPERTIES WORKING_DIRECTORY [=[${WORKDIR}]=]${properties} TIMEOUT ${TIMEOUT}"
      " ENVIRONMENT [=[${environment}${separator}GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}${filter}]=])\n")
  endforeach()
endif()
file(WRITE "${OUT}.tmp" "${content}")
file(RENAME "${OUT}.tmp" "${OUT}")
