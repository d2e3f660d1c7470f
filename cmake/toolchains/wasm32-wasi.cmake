# WebAssembly (wasm32-wasi) with Debian's clang 19, lld 19, wasi-libc and the
# wasm32 libc++; programs and tests run under Node's WASI through
# cmake/wasi-run.mjs. Debian's wasm32 C++ runtime has no exceptions, so the
# build is without them (the run-time error stop then ends the process
# without unwinding, see src/base/run_error.h).
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
# cmake/Platform/WASI.cmake: CMake has no platform file of its own for WASI.
list(APPEND CMAKE_MODULE_PATH "${CMAKE_CURRENT_LIST_DIR}/..")

set(KOVETA_WASI_TARGET wasm32-wasi)
set(CMAKE_C_COMPILER clang-19)
set(CMAKE_CXX_COMPILER clang++-19)
set(CMAKE_C_COMPILER_TARGET ${KOVETA_WASI_TARGET})
set(CMAKE_CXX_COMPILER_TARGET ${KOVETA_WASI_TARGET})
# Debian puts wasi-libc and the wasm32 libc++ under /usr/include/wasm32-wasi
# and /usr/lib/wasm32-wasi, which clang finds with /usr as the sysroot.
set(CMAKE_SYSROOT /usr)
set(CMAKE_C_COMPILER_WORKS ON)
set(CMAKE_CXX_COMPILER_WORKS ON)

set(CMAKE_C_FLAGS_INIT "-fno-exceptions")
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions")
# wasm-ld gives a program 64 KiB of stack by default; the tests need more.
# The stack first, so that running out of it traps instead of overwriting
# data.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,-z,stack-size=1048576 -Wl,--stack-first")

# Nothing of the host may be found: no host library, header or package.
set(CMAKE_FIND_ROOT_PATH /usr/lib/wasm32-wasi)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(KOVETA_NODE node REQUIRED)
# Node marks its WASI experimental on standard error at every start.
set(CMAKE_CROSSCOMPILING_EMULATOR
    "${KOVETA_NODE};--disable-warning=ExperimentalWarning;${CMAKE_CURRENT_LIST_DIR}/../wasi-run.mjs")
