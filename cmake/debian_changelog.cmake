# The Debian changelog of the package, written at configure time from
# CHANGELOG.md: one entry per released version (not "Unreleased"), its list
# items as the entry's items, dated with the release's date. The package's
# version has no Debian revision, so this file is its only changelog.
#
#   koveta (1.0.0) unstable; urgency=medium
#
#     * The first item,
#       continued.
#
#    -- the koveta developers <...>  Wed, 30 Dec 2026 00:00:00 +0000

# The English weekday abbreviation of a date (Sakamoto's method).
function(koveta_weekday year month day out)
  set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  math(EXPR index "${month} - 1")
  list(GET offsets ${index} offset)
  if(month LESS 3)
    math(EXPR year "${year} - 1")
  endif()
  math(EXPR weekday "(${year} + ${year} / 4 - ${year} / 100 + ${year} / 400 + ${offset} + ${day}) % 7")
  set(names Sun Mon Tue Wed Thu Fri Sat)
  list(GET names ${weekday} name)
  set(${out} ${name} PARENT_SCOPE)
endfunction()

function(koveta_rfc2822_date iso out)
  if(NOT iso MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    message(FATAL_ERROR "Not a date: '${iso}'")
  endif()
  set(year ${CMAKE_MATCH_1})
  math(EXPR month "1${CMAKE_MATCH_2} - 100")
  math(EXPR day "1${CMAKE_MATCH_3} - 100")
  koveta_weekday(${year} ${month} ${day} weekday)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  math(EXPR index "${month} - 1")
  list(GET months ${index} name)
  set(${out} "${weekday}, ${CMAKE_MATCH_3} ${name} ${year} 00:00:00 +0000" PARENT_SCOPE)
endfunction()

function(koveta_debian_changelog markdown output maintainer)
  file(STRINGS ${markdown} lines ENCODING UTF-8)
  set(text "")
  set(version "")
  set(date "")
  set(items "")
  macro(finish_entry)
    if(NOT version STREQUAL "")
      if(items STREQUAL "")
        message(FATAL_ERROR "${markdown}: version ${version} lists nothing")
      endif()
      koveta_rfc2822_date(${date} stamp)
      string(APPEND text "${PROJECT_NAME} (${version}) unstable; urgency=medium\n\n"
                         "${items}\n -- ${maintainer}  ${stamp}\n\n")
    endif()
    set(version "")
    set(items "")
  endmacro()
  foreach(line IN LISTS lines)
    string(REPLACE "`" "" line "${line}")
    if(line MATCHES "^## \\[([0-9][0-9.]*)\\] - ([0-9-]+)$")
      finish_entry()
      set(version ${CMAKE_MATCH_1})
      set(date ${CMAKE_MATCH_2})
    elseif(line MATCHES "^## ")
      finish_entry()
    elseif(NOT version STREQUAL "")
      if(line MATCHES "^- (.*)")
        string(APPEND items "  * ${CMAKE_MATCH_1}\n")
      elseif(line MATCHES "^  +(.*)")
        string(APPEND items "    ${CMAKE_MATCH_1}\n")
      endif()
    endif()
  endforeach()
  finish_entry()
  if(text STREQUAL "")
    message(FATAL_ERROR "${markdown} has no released version")
  endif()
  string(REGEX REPLACE "\n\n$" "\n" text "${text}")
  file(WRITE ${output} "${text}")
endfunction()
