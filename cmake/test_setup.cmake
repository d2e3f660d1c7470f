# GoogleTest and the emulator prefix for the test suite.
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
    # SYSTEM: its headers are outside the warning rules of this project.
    add_subdirectory("${KOVETA_GOOGLETEST_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/googletest"
                     EXCLUDE_FROM_ALL SYSTEM)
    foreach(library gtest gtest_main gmock gmock_main)
      # The project's own warning flags are for the project's own code.
      target_compile_options(${library} PRIVATE -w)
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
