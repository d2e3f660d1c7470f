# GoogleTest, the emulator prefix and the functions that register tests.
#
# A native build uses the installed GoogleTest. A cross build cannot link the
# host's libraries, so it builds GoogleTest from source for the target when
# the target's sysroot has none, with the same target names as an installed
# one.

if(CMAKE_CROSSCOMPILING)
  find_package(GTest QUIET)
  if(NOT GTest_FOUND)
    set(KOVETA_GOOGLETEST_SOURCE_DIR "/usr/src/googletest"
        CACHE PATH "GoogleTest sources to build for a cross target")
    if(NOT EXISTS "${KOVETA_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt")
      message(FATAL_ERROR "No GoogleTest for the target and no sources in "
                          "KOVETA_GOOGLETEST_SOURCE_DIR='${KOVETA_GOOGLETEST_SOURCE_DIR}'")
    endif()
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
    if(WASI)
      # No threads under WASI; without C++ exceptions and without fork,
      # GoogleTest builds with neither exceptions nor death tests by itself.
      set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
    endif()
    # SYSTEM: its headers are outside the warning rules of this project.
    add_subdirectory("${KOVETA_GOOGLETEST_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/googletest"
                     EXCLUDE_FROM_ALL SYSTEM)
    foreach(library gtest gtest_main gmock gmock_main)
      # The project's own warning flags are for the project's own code.
      target_compile_options(${library} PRIVATE -w)
      if(WASI)
        # No dup2 under WASI to capture the standard streams with.
        target_compile_definitions(${library} PUBLIC GTEST_HAS_STREAM_REDIRECTION=0)
        # GoogleTest asks for exceptions itself; the wasm32 C++ runtime has none.
        target_compile_options(${library} PRIVATE -fno-exceptions)
      endif()
      if(NOT TARGET GTest::${library})
        add_library(GTest::${library} ALIAS ${library})
      endif()
    endforeach()
    if(NOT TARGET GTest::GTest)
      add_library(GTest::GTest ALIAS gtest)
      add_library(GTest::Main ALIAS gtest_main)
    endif()
  endif()

  # Listing the tests of an executable runs it, so under an emulator that
  # happens at test time, when the emulator is known to work, rather than in
  # every build.
  if(NOT DEFINED CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE)
    set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
  endif()
else()
  find_package(GTest REQUIRED)
endif()

# The test programs of the WebAssembly build catch the run-time error stop
# through the test runner (src/platform/host_unwind.h), which calls into the
# program's function table and puts its stack pointer back; their tests need
# more stack than the converter.
if(WASI)
  add_link_options(-Wl,--export-table -Wl,--export=__stack_pointer -Wl,-z,stack-size=8388608)
endif()

# The command prefix that runs a built program of the target: empty for a
# native build. The end-to-end tests put it before the program's path.
set(KOVETA_TEST_EMULATOR "${CMAKE_CROSSCOMPILING_EMULATOR}"
    CACHE STRING "Command prefix that runs the built programs in tests")

# Wine makes its prefix on first use, which takes seconds: do it now, once,
# so that no test or test listing pays for it under its time limit.
if(CMAKE_CROSSCOMPILING_EMULATOR MATCHES "wine-run\\.sh")
  execute_process(COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --init RESULT_VARIABLE wine_init)
  if(NOT wine_init EQUAL 0)
    message(FATAL_ERROR "The wine prefix could not be prepared: ${wine_init}")
  endif()
endif()

include(GoogleTest)

# Every test is named <folder>.<name> and labelled <folder>, where <folder> is
# the folder under tests/ that registers it, so `ctest -L files` or
# `ctest -R '^golden\.'` picks one subsystem's tests.
function(_koveta_test_folder out)
  get_filename_component(folder "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
  set(${out} "${folder}" PARENT_SCOPE)
endfunction()

# koveta_add_test_suite(<target> [DISCOVERY_TIMEOUT <seconds>]
#                       [PROPERTIES <property> <value>...])
#
# The GoogleTest cases of the program <target> as tests
# <folder>.<Suite>.<Case>. CTest runs the program under
# CMAKE_CROSSCOMPILING_EMULATOR in a cross build. PROPERTIES go to every
# case; LABELS is not one of them, since GoogleTest's discovery takes only
# single-valued properties.
function(koveta_add_test_suite target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DISCOVERY_TIMEOUT" "PROPERTIES")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "koveta_add_test_suite: unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  _koveta_test_folder(folder)
  set(discovery "")
  if(arg_DISCOVERY_TIMEOUT)
    set(discovery DISCOVERY_TIMEOUT ${arg_DISCOVERY_TIMEOUT})
  endif()
  gtest_discover_tests(${target} TEST_PREFIX "${folder}." ${discovery}
                       PROPERTIES LABELS ${folder} ${arg_PROPERTIES})
endfunction()

# koveta_add_test(<name> [LABELS <label>...] [PROPERTIES <property> <value>...]
#                 SCRIPT <script> [<argument>...] | PROGRAM <target> [<argument>...])
#
# One test <folder>.<name>, labelled <folder> and LABELS. A SCRIPT runs under
# bash and gets the emulator prefix (KOVETA_TEST_EMULATOR, empty for a native
# build) as its trailing arguments, to put before the built program it runs;
# a PROGRAM target runs under the emulator by CTest itself.
function(koveta_add_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LABELS;PROPERTIES;SCRIPT;PROGRAM")
  if(arg_UNPARSED_ARGUMENTS OR (arg_SCRIPT AND arg_PROGRAM) OR NOT (arg_SCRIPT OR arg_PROGRAM))
    message(FATAL_ERROR "koveta_add_test(${name}): give SCRIPT or PROGRAM and nothing unknown")
  endif()
  _koveta_test_folder(folder)
  if(arg_SCRIPT)
    set(command bash ${arg_SCRIPT} ${KOVETA_TEST_EMULATOR})
  else()
    set(command ${arg_PROGRAM})
  endif()
  set(labels ${folder} ${arg_LABELS})
  add_test(NAME ${folder}.${name} COMMAND ${command})
  set_tests_properties(${folder}.${name} PROPERTIES LABELS "${labels}" ${arg_PROPERTIES})
endfunction()
