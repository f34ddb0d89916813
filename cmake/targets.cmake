# The kinds of target that the project is made of. Sources are found by folder, so a new file needs no entry.

set(HOLDVANE_CONTENT_OUTPUT "${CMAKE_BINARY_DIR}/content")
include_directories("${CMAKE_SOURCE_DIR}/src")

# Every target reuses one precompiled header, so none may add compile options or definitions of its own: the game,
# the engine and the tools this one, the test programs the second.
set(precompiled_headers
    <algorithm> <array> <atomic> <chrono> <cmath> <coroutine> <cstdint> <deque> <filesystem> <functional> <list>
    <map> <memory> <mutex> <optional> <set> <source_location> <span> <string> <string_view> <unordered_map>
    <unordered_set> <variant> <vector> <fmt/format.h> <glm/glm.hpp> <glm/gtc/quaternion.hpp>)
add_library(precompiled OBJECT "${CMAKE_SOURCE_DIR}/cmake/precompiled.cpp")
target_precompile_headers(precompiled PRIVATE ${precompiled_headers})

# The test programs' own code is compiled without optimisation: it runs briefly, and optimising it took more than
# half of what building a test program costs. What they test, in the game's and the engine's libraries, keeps the
# build's optimisation.
set(test_compile_options -O0)
add_library(precompiled_tests OBJECT "${CMAKE_SOURCE_DIR}/cmake/precompiled.cpp")
target_compile_options(precompiled_tests PRIVATE ${test_compile_options})
# Every test reads the test framework's own headers, which take about a second to read each time.
target_precompile_headers(precompiled_tests PRIVATE ${precompiled_headers} <gmock/gmock.h> <gtest/gtest.h>)

# Adds each folder directly below `parent` that has a CMakeLists.txt.
function(holdvane_add_folders parent)
    file(GLOB lists CONFIGURE_DEPENDS "${parent}/*/CMakeLists.txt")
    list(FILTER lists EXCLUDE REGEX "/tests/(\\./)?fuzz/")
    foreach(list IN LISTS lists)
        cmake_path(GET list PARENT_PATH folder)
        add_subdirectory("${folder}")
    endforeach()
endfunction()

# Gives `target` the sources of the current folder and below, and the libraries it names:
# PACKAGES by their pkg-config names, LIBRARIES by target or linker name.
# PRECOMPILED names the precompiled header's target, `precompiled` unless given.
function(holdvane_fill_target target)
    cmake_parse_arguments(ARG "" "PRECOMPILED" "SOURCES;PACKAGES;LIBRARIES" ${ARGN})
    if(NOT ARG_SOURCES)
        file(GLOB_RECURSE ARG_SOURCES CONFIGURE_DEPENDS *.cpp)
    endif()
    if(NOT ARG_PRECOMPILED)
        set(ARG_PRECOMPILED precompiled)
    endif()
    target_sources(${target} PRIVATE ${ARG_SOURCES})
    target_precompile_headers(${target} REUSE_FROM ${ARG_PRECOMPILED})
    target_link_libraries(${target} PRIVATE ${ARG_LIBRARIES})
    foreach(package IN LISTS ARG_PACKAGES)
        pkg_check_modules(${package} REQUIRED QUIET ${package})
        target_include_directories(${target} SYSTEM PRIVATE ${${package}_INCLUDE_DIRS})
        target_link_libraries(${target} PRIVATE ${${package}_LINK_LIBRARIES})
    endforeach()
endfunction()

# One folder of src/ as an object library, gathered into the archive `whole` ("engine" or "game").
function(holdvane_folder whole)
    file(RELATIVE_PATH name "${CMAKE_SOURCE_DIR}/src" "${CMAKE_CURRENT_SOURCE_DIR}")
    string(REPLACE "/" "_" name "${name}_objects")
    add_library(${name} OBJECT)
    holdvane_fill_target(${name} ${ARGN})
    target_link_libraries(${whole} PRIVATE ${name})
endfunction()

function(holdvane_program name)
    add_executable(${name})
    holdvane_fill_target(${name} ${ARGN})
endfunction()

# The test program of one folder of tests/: tests/engine/scene gives "engine_scene_tests".
# NEEDS names what must be built before it runs: "content" for the baked content, or other programs. LABEL names the
# tests' labels, the folder's own first. APART keeps the program's tests in a process each in CI too, as does naming
# the program in `holdvane_tests_apart` (tests/CMakeLists.txt); SHARDS splits its run in one process into that many
# runs, for a program long enough to keep a processor busy after the others are done.
function(holdvane_tests)
    cmake_parse_arguments(ARG "APART" "SHARDS" "LABEL;NEEDS;SOURCES;PACKAGES;LIBRARIES;REPAIR;FAULTS;COMPLETE" ${ARGN})
    file(RELATIVE_PATH name "${CMAKE_SOURCE_DIR}/tests" "${CMAKE_CURRENT_SOURCE_DIR}")
    string(REPLACE "/" "_" name "${name}_tests")
    set(program)
    foreach(part SOURCES PACKAGES LIBRARIES)
        if(ARG_${part})
            list(APPEND program ${part} ${ARG_${part}})
        endif()
    endforeach()
    holdvane_program(${name} ${program} ${ARG_UNPARSED_ARGUMENTS} PRECOMPILED precompiled_tests)
    target_compile_options(${name} PRIVATE ${test_compile_options})
    target_link_libraries(${name} PRIVATE test_support gmock_main gmock gtest)
    if(ARG_NEEDS)
        add_dependencies(${name} ${ARG_NEEDS})
    endif()
    set(apart 0)
    if(ARG_APART OR name IN_LIST holdvane_tests_apart)
        set(apart 1)
    endif()
    set(leaked 0)
    if(name IN_LIST holdvane_tests_leaked)
        set(leaked 1)
    endif()
    if(NOT ARG_SHARDS)
        set(ARG_SHARDS 1)
    endif()
    # Each test runs in a process of its own, so none sees another's statics. A test with "Hostile" in its name
    # (damaged files, full disks, peers that lie) also carries the label hostile. The discovery passes only one
    # label on, so a script after it adds the others: the hostile one, any second label that the folder names, and
    # "repair" for the tests whose names match one of the REPAIR patterns (those that show a reported fault mended),
    # "faults" for those matching a FAULTS pattern (damaged files, full disks, hostile peers and leaking state), and
    # "complete" for those matching a COMPLETE pattern (those that show a described behaviour finally built).
    #
    # With HOLDVANE_TESTS=programs in the environment of ctest, as CI runs it, the same script also adds the program
    # run whole in one process (or SHARDS processes), named after it ("ads_tests", "vehicle_tests.2of3"), with the
    # label "program" beside the labels of its tests, and gives its tests the label "each", which CI leaves out. A
    # program in `holdvane_tests_leaked`, whose tests once left state to each other, carries "faults" there too.
    list(GET ARG_LABEL 0 first)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                         TEST_FILTER "-*Hostile*" PROPERTIES LABELS ${first})
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                         TEST_FILTER "*Hostile*" PROPERTIES LABELS hostile)
    set(relabel "${CMAKE_CURRENT_BINARY_DIR}/${name}_hostile_labels.cmake")
    string(CONCAT script
         "set(whole FALSE)\n"
         "if(\"\$ENV{HOLDVANE_TESTS}\" STREQUAL \"programs\" AND NOT ${apart})\n"
         "  set(whole TRUE)\n"
         "endif()\n"
         "set(wholeLabels [==[${ARG_LABEL}]==] program)\n"
         "if(${leaked})\n"
         "  list(APPEND wholeLabels faults)\n"
         "endif()\n"
         "set(count 0)\n"
         "foreach(run 1 2)\n"
         "  set(found \"${CMAKE_CURRENT_BINARY_DIR}/${name}[\${run}]_tests.cmake\")\n"
         "  set(labels [==[${ARG_LABEL}]==])\n"
         "  set(repairs [==[${ARG_REPAIR}]==])\n"
         "  set(faults [==[${ARG_FAULTS}]==])\n"
         "  set(completes [==[${ARG_COMPLETE}]==])\n"
         "  if(run EQUAL 2)\n"
         "    list(APPEND labels hostile)\n"
         "  endif()\n"
         "  if(whole)\n"
         "    list(APPEND labels each)\n"
         "  endif()\n"
         "  set(tests)\n"
         "  if(EXISTS \"\${found}\")\n"
         "    file(STRINGS \"\${found}\" tests REGEX \"^add_test\")\n"
         "  endif()\n"
         "  foreach(test IN LISTS tests)\n"
         "    string(REGEX REPLACE \"^add_test\\\\( *\\\\[=\\\\[([^]]*)\\\\]=\\\\].*\" \"\\\\1\" test \"\${test}\")\n"
         "    set(these \"\${labels}\")\n"
         "    foreach(pattern IN LISTS repairs)\n"
         "      if(test MATCHES \"\${pattern}\")\n"
         "        list(APPEND these repair)\n"
         "      endif()\n"
         "    endforeach()\n"
         "    foreach(pattern IN LISTS faults)\n"
         "      if(test MATCHES \"\${pattern}\")\n"
         "        list(APPEND these faults)\n"
         "      endif()\n"
         "    endforeach()\n"
         "    foreach(pattern IN LISTS completes)\n"
         "      if(test MATCHES \"\${pattern}\")\n"
         "        list(APPEND these complete)\n"
         "      endif()\n"
         "    endforeach()\n"
         "    set_tests_properties(\"\${test}\" PROPERTIES LABELS \"\${these}\")\n"
         "    list(APPEND wholeLabels \${these})\n"
         "    math(EXPR count \"\${count} + 1\")\n"
         "  endforeach()\n"
         "endforeach()\n"
         "if(whole AND count GREATER 0)\n"
         "  list(REMOVE_ITEM wholeLabels each)\n"
         "  list(REMOVE_DUPLICATES wholeLabels)\n"
         "  foreach(shard RANGE 1 ${ARG_SHARDS})\n"
         "    set(entry ${name})\n"
         "    if(${ARG_SHARDS} GREATER 1)\n"
         "      set(entry ${name}.\${shard}of${ARG_SHARDS})\n"
         "    endif()\n"
         "    math(EXPR index \"\${shard} - 1\")\n"
         "    math(EXPR cost \"\${count} / ${ARG_SHARDS}\")\n"
         "    add_test(\"\${entry}\" [==[$<TARGET_FILE:${name}>]==])\n"
         "    set_tests_properties(\"\${entry}\" PROPERTIES LABELS \"\${wholeLabels}\"\n"
         "      WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==] TIMEOUT 300 COST \${cost}\n"
         "      ENVIRONMENT \"GTEST_BRIEF=1;GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=\${index}\")\n"
         "  endforeach()\n"
         "endif()\n")
    file(GENERATE OUTPUT "${relabel}" CONTENT "${script}")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${relabel}")
endfunction()

# Sources are compiled in batches, several to one compiler run (CMAKE_UNITY_BUILD), so that the headers they share
# are read once a batch. A source whose own helpers are the same as a neighbour's, name and all, is named here in
# its folder's CMakeLists.txt and compiled on its own.
function(holdvane_compile_alone)
    set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
