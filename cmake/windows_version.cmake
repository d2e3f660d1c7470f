# A version resource in every Windows program: product name, version and
# licence, from project() and LICENSE. koveta_windows_version(TARGET
# DESCRIPTION) compiles one into TARGET with the toolchain's windres.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE koveta_copyright_line REGEX "^Copyright \\(c\\) ")
if(NOT koveta_copyright_line MATCHES "^Copyright \\(c\\) ([0-9, -]+) (.+)$")
  message(FATAL_ERROR "LICENSE has no copyright line")
endif()
set(KOVETA_RC_YEARS "${CMAKE_MATCH_1}")
set(KOVETA_RC_HOLDER "${CMAKE_MATCH_2}")
set(KOVETA_RC_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)

function(koveta_windows_version target description)
  set(KOVETA_RC_NAME ${target})
  set(KOVETA_RC_DESCRIPTION "${description}")
  set(rc ${PROJECT_BINARY_DIR}/windows/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
