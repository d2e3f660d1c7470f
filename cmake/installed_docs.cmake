# The README as installed, and README.txt for the Windows zip, written at
# configure time into the build tree.
#
# koveta_installed_readme(INPUT OUTPUT): README.md with its links made to
# fit the installed documents: a link to a document installed beside it
# stays (in the Debian layout LICENSE becomes copyright and CHANGELOG.md
# changelog.gz), a link to a file of the source tree becomes its text and
# the file's name in the source tree, and a picture (the page's screen shot,
# not installed) is left out.
function(koveta_installed_readme input output)
  file(READ ${input} text)
  string(REGEX REPLACE "\n!\\[[^]]*\\]\\([^)]*\\)\n" "\n" text "${text}")
  if(KOVETA_DEBIAN_LAYOUT)
    set(installed "copyright=LICENSE" "changelog.gz=CHANGELOG.md")
  else()
    set(installed "LICENSE=LICENSE" "CHANGELOG.md=CHANGELOG.md")
  endif()
  string(REGEX MATCHALL "\\[[^]]*\\]\\([^)]*\\)" links "${text}")
  list(REMOVE_DUPLICATES links)
  foreach(link IN LISTS links)
    if(NOT link MATCHES "^\\[([^]]*)\\]\\(([^)]*)\\)$")
      continue()
    endif()
    set(label "${CMAKE_MATCH_1}")
    set(target "${CMAKE_MATCH_2}")
    if(target MATCHES "^[a-z]+:" OR target MATCHES "^#")
      continue()
    endif()
    set(replacement "${label} (`${target}` in the source tree)")
    foreach(pair IN LISTS installed)
      string(REPLACE "=" ";" pair "${pair}")
      list(GET pair 0 name)
      list(GET pair 1 source)
      if(target STREQUAL source)
        if(label STREQUAL source)
          set(label ${name})
        endif()
        set(replacement "[${label}](${name})")
      endif()
    endforeach()
    string(REPLACE "${link}" "${replacement}" text "${text}")
  endforeach()
  file(WRITE ${output} "${text}")
endfunction()

# koveta_text_with_crlf(INPUT OUTPUT): a text file with CR LF line ends and
# @PROJECT_VERSION@ replaced.
function(koveta_text_with_crlf input output)
  file(READ ${input} text)
  string(CONFIGURE "${text}" text @ONLY)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${output} "${text}")
endfunction()
