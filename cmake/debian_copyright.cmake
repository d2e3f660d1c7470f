# The licence in the machine-readable form of a Debian copyright file,
# written at configure time from LICENSE, so the two never differ, followed
# by the paragraphs of the third-party code in the programs (the notice
# files given after OUTPUT, see third_party_notices.cmake).
function(koveta_debian_copyright license output)
  file(READ ${license} text)
  if(NOT text MATCHES "Copyright \\(c\\) ([^\n]+)\n")
    message(FATAL_ERROR "${license} has no copyright line")
  endif()
  set(holder "${CMAKE_MATCH_1}")
  # The permission notice and the disclaimer: everything after that line.
  string(FIND "${text}" "${CMAKE_MATCH_0}" start)
  string(LENGTH "${CMAKE_MATCH_0}" length)
  math(EXPR start "${start} + ${length}")
  string(SUBSTRING "${text}" ${start} -1 body)
  string(STRIP "${body}" body)
  # Continuation lines begin with a blank; an empty line is a lone ".".
  string(REPLACE "\n\n" "\n.\n" body "${body}")
  string(REPLACE "\n" "\n " body "${body}")
  file(WRITE ${output}
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    "Upstream-Name: ${PROJECT_NAME}\n"
    "\n"
    "Files: *\n"
    "Copyright: ${holder}\n"
    "License: Expat\n"
    " ${body}\n")
  foreach(notice IN LISTS ARGN)
    file(READ ${notice} paragraph)
    file(APPEND ${output} "\n${paragraph}")
  endforeach()
endfunction()
