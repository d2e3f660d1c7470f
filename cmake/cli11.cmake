# CLI11, the header-only argument parser of the tools, as the target
# koveta::cli11.
#
# The header is the host's (Debian libcli11-dev) for every target: it holds no
# compiled code, so the mingw and aarch64 builds use the same file. It is
# found outside the cross toolchains' find roots, and only its own directory
# is copied into the build tree, so that a cross build never sees the host's
# other headers in /usr/include.
find_path(KOVETA_CLI11_INCLUDE_DIR CLI/CLI.hpp NO_CMAKE_FIND_ROOT_PATH
  DOC "Directory that holds CLI11's CLI/CLI.hpp")
if(NOT KOVETA_CLI11_INCLUDE_DIR)
  message(FATAL_ERROR "CLI11 not found (Debian: libcli11-dev): install it, point "
                      "KOVETA_CLI11_INCLUDE_DIR at it, or build without the tools "
                      "(-DKOVETA_BUILD_TOOLS=OFF)")
endif()

set(KOVETA_CLI11_COPY ${PROJECT_BINARY_DIR}/cli11)
file(COPY ${KOVETA_CLI11_INCLUDE_DIR}/CLI DESTINATION ${KOVETA_CLI11_COPY})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KOVETA_CLI11_INCLUDE_DIR}/CLI/CLI.hpp)

add_library(koveta_cli11 INTERFACE)
# SYSTEM: the project's warning rules are for its own code.
target_include_directories(koveta_cli11 SYSTEM INTERFACE ${KOVETA_CLI11_COPY})
add_library(koveta::cli11 ALIAS koveta_cli11)
