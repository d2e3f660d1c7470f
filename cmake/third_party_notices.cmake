# The notices of the third-party code compiled or linked into the programs,
# from docs/notices/*.dep5 (one paragraph of a Debian copyright file each,
# its Comment naming the code):
#   cli11        the tools' command-line parser (header-only)
#   gcc-runtime  libgcc, and libstdc++ where it is linked in
#   mingw-w64    the Windows start-up code and run-time support
#   winpthreads  the Windows threads library under the C++ run time
# KOVETA_NOTICES lists the files this build's programs need;
# tests/packaging/third_party_notices.py holds the list against the
# libraries the link maps show.
set(KOVETA_NOTICES)
if(TARGET koveta-check OR TARGET koveta-decode OR TARGET koveta-import)
  list(APPEND KOVETA_NOTICES ${PROJECT_SOURCE_DIR}/docs/notices/cli11.dep5)
endif()
if(NOT WASI)
  list(APPEND KOVETA_NOTICES ${PROJECT_SOURCE_DIR}/docs/notices/gcc-runtime.dep5)
endif()
if(WIN32)
  list(APPEND KOVETA_NOTICES ${PROJECT_SOURCE_DIR}/docs/notices/mingw-w64.dep5
                             ${PROJECT_SOURCE_DIR}/docs/notices/winpthreads.dep5)
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KOVETA_NOTICES})

# koveta_third_party_text(OUTPUT): the notices as plain text with CR LF line
# ends, for the Windows zip: each under its name, the continuation lines
# unfolded.
function(koveta_third_party_text output)
  set(text "Third-party code in the koveta programs\n"
           "=======================================\n\n"
           "The koveta programs contain code of the following projects, under\n"
           "their own licences. koveta itself is under the licence in LICENSE.\n")
  string(CONCAT text ${text})
  foreach(notice IN LISTS KOVETA_NOTICES)
    file(READ ${notice} paragraph)
    if(NOT paragraph MATCHES "\nComment: ([^:\n]+):")
      message(FATAL_ERROR "${notice}: no Comment naming the code")
    endif()
    set(name "${CMAKE_MATCH_1}")
    string(LENGTH "${name}" length)
    string(REPEAT "-" ${length} rule)
    string(REPLACE "\n .\n" "\n\n" paragraph "${paragraph}")
    string(REPLACE "\n " "\n" paragraph "${paragraph}")
    string(APPEND text "\n\n${name}\n${rule}\n\n${paragraph}")
  endforeach()
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${output} "${text}")
endfunction()
