# How the programs users get are built.
#
# The C++ run time and libgcc are linked into the shipped programs: they
# start without loading those shared libraries (the larger part of a small
# program's start-up) and need only the C library at run time. On by default;
# the sanitizer presets turn it off, since their run-time libraries must see
# the shared C++ run time.
option(KOVETA_STATIC_RUNTIME "Link the C++ run time and libgcc statically into the shipped programs" ON)

# The link options that do it, for the programs in src/ (the converter and
# its tools: src/CMakeLists.txt applies them to everything it builds) and the
# benchmark reference programs measured beside them; empty when off, and for
# the toolchains without these options (WASI, Emscripten, Apple's).
set(KOVETA_STATIC_RUNTIME_OPTIONS "")
if(KOVETA_STATIC_RUNTIME AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang"
   AND NOT CMAKE_SYSTEM_NAME MATCHES "WASI|Emscripten|Darwin")
  set(KOVETA_STATIC_RUNTIME_OPTIONS -static-libstdc++ -static-libgcc)
endif()

# Optimisation across source files at link time: the small functions of one
# subsystem that another calls per channel line (number texts, file lookups,
# the write requests) are then inlined where they are used. On by default in
# a Release build, the user's build; a compiler without support builds
# without it.
if(CMAKE_BUILD_TYPE MATCHES "^(Release|MinSizeRel)$")
  set(koveta_lto_default ON)
else()
  set(koveta_lto_default OFF)
endif()
option(KOVETA_LTO "Optimise across source files at link time where the compiler supports it"
       ${koveta_lto_default})
if(KOVETA_LTO)
  include(CheckIPOSupported)
  check_ipo_supported(RESULT koveta_lto_supported OUTPUT koveta_lto_output LANGUAGES CXX)
  if(koveta_lto_supported)
    set(CMAKE_INTERPROCEDURAL_OPTIMIZATION ON)
  else()
    message(STATUS "KOVETA_LTO: not supported by this compiler, building without it")
  endif()
endif()

# A Windows program's header holds no link time, so the same sources give
# the same .exe.
if(MINGW)
  add_link_options(LINKER:--no-insert-timestamp)
endif()
