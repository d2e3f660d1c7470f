# What `cmake --install` installs: the programs, their manual pages and the
# documents a user reads. Nothing else: no test program, no library (the
# subsystem libraries are linked into the programs).
#
# Linux (GNU layout under the prefix):
#   bin/koveta, and the tools when they are built
#   share/man/man1/*.1 (compressed when gzip is there, as distributions do)
#   share/doc/koveta/README.md, LICENSE, CHANGELOG.md, examples/koveta.chn
# Windows: the programs, README.md, LICENSE, CHANGELOG.md and
# examples/koveta.chn side by side, the layout of the zip.
#
# KOVETA_DEBIAN_LAYOUT gives the documents the names and forms of a Debian
# package instead: copyright in place of LICENSE, changelog.gz in place of
# CHANGELOG.md.
include(GNUInstallDirs)

# Who answers for the packages: the Debian maintainer and the changelog's
# signer.
set(KOVETA_MAINTAINER "the koveta developers <koveta@example.org>" CACHE STRING
    "Maintainer of the Debian package and signer of its changelog: Name <address>")

option(KOVETA_DEBIAN_LAYOUT "Install the documents as a Debian package has them" OFF)

if(WIN32)
  set(KOVETA_INSTALL_BINDIR .)
  set(KOVETA_INSTALL_DOCDIR .)
else()
  set(KOVETA_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR})
  set(KOVETA_INSTALL_DOCDIR ${CMAKE_INSTALL_DOCDIR})
endif()

# The converter and the tools, whichever of them the tree builds.
set(KOVETA_INSTALLED_PROGRAMS koveta)
foreach(tool IN ITEMS koveta-check koveta-decode koveta-import)
  if(TARGET ${tool})
    list(APPEND KOVETA_INSTALLED_PROGRAMS ${tool})
  endif()
endforeach()
install(TARGETS ${KOVETA_INSTALLED_PROGRAMS} RUNTIME DESTINATION ${KOVETA_INSTALL_BINDIR})
# Every Windows program carries its version resource.
if(WIN32)
  enable_language(RC)
  include(${PROJECT_SOURCE_DIR}/cmake/windows_version.cmake)
  koveta_windows_version(koveta "koveta: converts a channel list into EPROM images")
  if(TARGET koveta-check)
    koveta_windows_version(koveta-check "koveta-check: checks a channel list before a conversion")
  endif()
  if(TARGET koveta-decode)
    koveta_windows_version(koveta-decode "koveta-decode: reads EPROM images back into channels")
  endif()
  if(TARGET koveta-import)
    koveta_windows_version(koveta-import "koveta-import: turns a CHIRP CSV export into a channel list")
  endif()
endif()
# A link map beside each program (PROGRAM.map): the libraries the link took
# code from, which the test of the third-party notices reads.
if(NOT WASI AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  foreach(program IN LISTS KOVETA_INSTALLED_PROGRAMS)
    target_link_options(${program} PRIVATE "LINKER:-Map=$<TARGET_FILE:${program}>.map")
  endforeach()
endif()
# A Debian package's programs are stripped as Debian's own tools strip them,
# without the compiler's notes either.
if(KOVETA_DEBIAN_LAYOUT AND CMAKE_STRIP)
  foreach(program IN LISTS KOVETA_INSTALLED_PROGRAMS)
    install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
        --remove-section=.note --strip-unneeded
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${KOVETA_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${program}>\"
        COMMAND_ERROR_IS_FATAL ANY)")
  endforeach()
endif()

# A file compressed as Debian wants it (gzip -9n: no name, no time stamp, so
# the same bytes on every build), made at build time into the build tree.
find_program(KOVETA_GZIP gzip)
function(koveta_gzip_file source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DGZIP=${KOVETA_GZIP} -DINPUT=${source} -DOUTPUT=${output}
            -P ${PROJECT_SOURCE_DIR}/cmake/gzip_file.cmake
    DEPENDS ${source} ${PROJECT_SOURCE_DIR}/cmake/gzip_file.cmake
    COMMENT "Compressing ${source}"
    VERBATIM)
endfunction()

set(KOVETA_COMPRESSED_FILES)

# The manual pages: every page under docs/man. Windows has no man.
if(NOT WIN32)
  file(GLOB KOVETA_MAN_PAGES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/*.1)
  foreach(page IN LISTS KOVETA_MAN_PAGES)
    if(KOVETA_GZIP)
      get_filename_component(name ${page} NAME)
      set(compressed ${PROJECT_BINARY_DIR}/man/${name}.gz)
      koveta_gzip_file(${page} ${compressed})
      list(APPEND KOVETA_COMPRESSED_FILES ${compressed})
      install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    else()
      install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    endif()
  endforeach()
endif()

# The README: on Windows README.txt (plain text, CR LF) for the zip's
# users; elsewhere README.md with its links fitted to the installed
# documents.
include(${PROJECT_SOURCE_DIR}/cmake/installed_docs.cmake)
if(WIN32)
  set(readme ${PROJECT_SOURCE_DIR}/docs/README-windows.txt)
  koveta_text_with_crlf(${readme} ${PROJECT_BINARY_DIR}/doc/README.txt)
  install(FILES ${PROJECT_BINARY_DIR}/doc/README.txt DESTINATION ${KOVETA_INSTALL_DOCDIR})
else()
  set(readme ${PROJECT_SOURCE_DIR}/README.md)
  koveta_installed_readme(${readme} ${PROJECT_BINARY_DIR}/doc/README.md)
  install(FILES ${PROJECT_BINARY_DIR}/doc/README.md DESTINATION ${KOVETA_INSTALL_DOCDIR})
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${readme})
install(FILES ${PROJECT_SOURCE_DIR}/examples/koveta.chn DESTINATION ${KOVETA_INSTALL_DOCDIR}/examples)

# The third-party notices: on Linux in the Debian copyright file (made in
# every build, so the tests can read it; installed in the Debian layout),
# on Windows as THIRD-PARTY.txt beside the programs.
include(${PROJECT_SOURCE_DIR}/cmake/third_party_notices.cmake)
include(${PROJECT_SOURCE_DIR}/cmake/debian_copyright.cmake)
if(WIN32)
  set(KOVETA_NOTICES_FILE ${PROJECT_BINARY_DIR}/THIRD-PARTY.txt)
  koveta_third_party_text(${KOVETA_NOTICES_FILE})
  install(FILES ${KOVETA_NOTICES_FILE} DESTINATION ${KOVETA_INSTALL_DOCDIR})
elseif(NOT WASI)
  set(KOVETA_NOTICES_FILE ${PROJECT_BINARY_DIR}/debian/copyright)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
  koveta_debian_copyright(${PROJECT_SOURCE_DIR}/LICENSE ${KOVETA_NOTICES_FILE} ${KOVETA_NOTICES})
endif()

if(KOVETA_DEBIAN_LAYOUT)
  if(NOT KOVETA_GZIP)
    message(FATAL_ERROR "KOVETA_DEBIAN_LAYOUT needs gzip")
  endif()
  include(${PROJECT_SOURCE_DIR}/cmake/debian_changelog.cmake)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
  install(FILES ${KOVETA_NOTICES_FILE} DESTINATION ${KOVETA_INSTALL_DOCDIR})
  koveta_debian_changelog(${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_BINARY_DIR}/debian/changelog
                          "${KOVETA_MAINTAINER}")
  set(changelog ${PROJECT_BINARY_DIR}/debian/changelog.gz)
  koveta_gzip_file(${PROJECT_BINARY_DIR}/debian/changelog ${changelog})
  list(APPEND KOVETA_COMPRESSED_FILES ${changelog})
  install(FILES ${changelog} DESTINATION ${KOVETA_INSTALL_DOCDIR})
else()
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md
          DESTINATION ${KOVETA_INSTALL_DOCDIR})
endif()

if(KOVETA_COMPRESSED_FILES)
  add_custom_target(koveta-compressed-docs ALL DEPENDS ${KOVETA_COMPRESSED_FILES})
endif()
