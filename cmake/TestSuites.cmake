# Registers a GoogleTest program with ctest as a few shards (GoogleTest's own sharding):
# every test still runs in a shard of its own program, shards run in parallel, and a large
# program does not pay a process start (sanitizer runtime, fonts) for every test or suite.
# The tests are counted right after the program is linked.
set(ORBENTA_TEST_SHARDS_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/ListTestShards.cmake")

# With ONE_PER_TEST each test is an entry of its own (for program-level tests that take
# seconds each); LABEL sets a ctest label on the entries.
function(orbenta_test_suites target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "ONE_PER_TEST" "LABEL" "")
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_shards.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D "EXE=$<TARGET_FILE:${target}>" -D "NAME=${target}"
            -D "OUT=${list_file}" -D "WORKDIR=${CMAKE_CURRENT_BINARY_DIR}"
            -D "ONE_PER_TEST=${arg_ONE_PER_TEST}" -D "LABEL=${arg_LABEL}"
            -P "${ORBENTA_TEST_SHARDS_SCRIPT}"
    BYPRODUCTS "${list_file}"
    VERBATIM)
  file(WRITE "${include_file}"
    "if(EXISTS \"${list_file}\")\n  include(\"${list_file}\")\nelse()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
