# Registers a GoogleTest program with ctest as a few shards (GoogleTest's own sharding):
# every test still runs in a shard of its own program, shards run in parallel, and a large
# program does not pay a process start (sanitizer runtime, fonts) for every test or suite.
# The tests are counted right after the program is linked.
set(ORBENTA_TEST_SHARDS_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/ListTestShards.cmake")

# How long one ctest entry may run before ctest ends it. It only ends a hang: the longest entry
# takes a few minutes on two cores with busy loops on both and eight entries at once, and a hang
# still ends well within a CI run's time. Every entry has it (ctest's --timeout only sets a
# default for entries without one).
set(ORBENTA_TEST_TIMEOUT 1200 CACHE STRING "Seconds a ctest entry may run before it counts as hung")

# With ONE_PER_TEST each test is an entry of its own (for program-level tests that take
# seconds each); LABEL sets a ctest label on the entries. APART names suites whose tests are
# each an entry of their own while the rest go in shards (a few slow tests that start the whole
# program should not make one shard hold the suite's end alone). SHARDS sets the number of
# shards (counted from the tests otherwise); COST makes ctest start the shards first when it has
# no timings of an earlier run.
function(orbenta_test_suites target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "ONE_PER_TEST" "LABEL;SHARDS;COST" "APART")
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_shards.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
  string(REPLACE ";" ":" apart "${arg_APART}")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D "EXE=$<TARGET_FILE:${target}>" -D "NAME=${target}"
            -D "OUT=${list_file}" -D "WORKDIR=${CMAKE_CURRENT_BINARY_DIR}"
            -D "ONE_PER_TEST=${arg_ONE_PER_TEST}" -D "LABEL=${arg_LABEL}" -D "APART=${apart}"
            -D "SHARDS=${arg_SHARDS}" -D "COST=${arg_COST}" -D "TIMEOUT=${ORBENTA_TEST_TIMEOUT}"
            -D "LSAN_SUPPRESSIONS=${ORBENTA_LSAN_SUPPRESSIONS}"
            -P "${ORBENTA_TEST_SHARDS_SCRIPT}"
    BYPRODUCTS "${list_file}"
    VERBATIM)
  file(WRITE "${include_file}"
    "if(EXISTS \"${list_file}\")\n  include(\"${list_file}\")\nelse()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
