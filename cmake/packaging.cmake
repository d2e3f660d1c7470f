# The packages, made from the install rules by target koveta-package into
# KOVETA_PACKAGE_DIRECTORY (the package presets: build/packages):
#   Linux:   koveta_<version>_<arch>.deb (amd64 or arm64)
#   Windows: koveta-<version>-win64.zip
# The install tree is staged in the build tree and packed by
# cmake/make_package.py, so that the same sources give the same bytes
# whatever the build directory, its file system and the umask (see there).
set(KOVETA_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages CACHE PATH
    "Where target koveta-package puts the package")
# Who answers for the packages: the Debian maintainer and the changelog's
# signer (install_rules.cmake defines the cache variable).
set(KOVETA_HOMEPAGE "" CACHE STRING "The packages' Homepage field (none when empty)")
find_program(KOVETA_PYTHON3_FOR_PACKAGES NAMES python3)

set(KOVETA_PACKAGE_SUMMARY "convert a radio channel list into EPROM images")
set(KOVETA_PACKAGE_DESCRIPTION
    "koveta reads a list of radio channels, one channel a line with its receive
and transmit frequency in kHz, and writes the two binary images of
synthesizer counts that the radio's EPROMs hold: one for the receive side
and one for the transmit side. It prints the counts of every channel while
it works, and stops with the cause and the failing step on a bad list.

The arithmetic is exact and done in software, so the images are the same
bytes on every machine.")

set(stage ${PROJECT_BINARY_DIR}/package-stage)
set(programs)
foreach(program IN LISTS KOVETA_INSTALLED_PROGRAMS)
  list(APPEND programs ${program})
endforeach()
if(KOVETA_COMPRESSED_FILES)
  list(APPEND programs koveta-compressed-docs)
endif()

# The Windows programs are stripped by the linker (the package-win64 preset
# links with -s): strip would give each copy a new time stamp in its header.
if(WIN32)
  set(package_name ${PROJECT_NAME}-${PROJECT_VERSION}-win64)
  set(package_file ${KOVETA_PACKAGE_DIRECTORY}/${package_name}.zip)
  add_custom_target(koveta-package
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
    COMMAND ${CMAKE_COMMAND} --install ${PROJECT_BINARY_DIR} --prefix ${stage}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KOVETA_PACKAGE_DIRECTORY}
    COMMAND ${KOVETA_PYTHON3_FOR_PACKAGES} ${PROJECT_SOURCE_DIR}/cmake/make_package.py
            zip ${stage} ${package_file} ${package_name} ${PROJECT_SOURCE_DIR}
    COMMAND ${CMAKE_COMMAND} -E echo "Package: ${package_file}"
    DEPENDS ${PROJECT_SOURCE_DIR}/cmake/make_package.py
    VERBATIM)
  add_dependencies(koveta-package ${programs})
  return()
endif()

# The .deb. Its Depends field: dpkg-shlibdeps for programs of this machine's
# own architecture. For another one it would find the cross compiler's
# copies of the libraries and name their packages, which a target machine
# does not have; there the dependency comes from the programs' own symbol
# versions instead (debian_depends.cmake), which needs the C++ run time
# linked in.
if(CMAKE_CROSSCOMPILING)
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL aarch64)
    set(architecture arm64)
  else()
    message(FATAL_ERROR "No Debian architecture for ${CMAKE_SYSTEM_PROCESSOR}")
  endif()
  set(KOVETA_PACKAGED_FILES)
  foreach(program IN LISTS KOVETA_INSTALLED_PROGRAMS)
    list(APPEND KOVETA_PACKAGED_FILES $<TARGET_FILE:${program}>)
  endforeach()
  set(depends_file ${PROJECT_BINARY_DIR}/debian/depends)
  add_custom_command(OUTPUT ${depends_file}
    COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DOUTPUT=${depends_file}
            "-DPROGRAMS=${KOVETA_PACKAGED_FILES}" -P ${PROJECT_SOURCE_DIR}/cmake/debian_depends.cmake
    DEPENDS ${KOVETA_INSTALLED_PROGRAMS} ${PROJECT_SOURCE_DIR}/cmake/debian_depends.cmake
    COMMENT "Finding the package dependencies of the programs"
    VERBATIM)
  # Only a package needs it, and only a program with the C++ run time
  # linked in passes (the package-arm64 preset builds one).
  add_custom_target(koveta-debian-depends DEPENDS ${depends_file})
  list(APPEND programs koveta-debian-depends)
  set(depends_rule -DDEPENDS_FILE=${depends_file})
else()
  execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE architecture
                  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR architecture STREQUAL "")
    set(architecture unknown)
  endif()
  set(depends_rule -DSHLIBDEPS=ON)
endif()

# The control fields, all but Depends (found after the build) and
# Installed-Size (counted by make_package.py).
string(REGEX REPLACE "\n\n" "\n.\n" description "${KOVETA_PACKAGE_DESCRIPTION}")
string(REPLACE "\n" "\n " description "${description}")
set(control "Package: ${PROJECT_NAME}\n"
            "Version: ${PROJECT_VERSION}\n"
            "Architecture: ${architecture}\n"
            "Multi-Arch: foreign\n"
            "Maintainer: ${KOVETA_MAINTAINER}\n"
            "Depends: @DEPENDS@\n"
            "Suggests: srecord\n"
            "Section: hamradio\n"
            "Priority: optional\n")
if(NOT KOVETA_HOMEPAGE STREQUAL "")
  list(APPEND control "Homepage: ${KOVETA_HOMEPAGE}\n")
endif()
list(APPEND control "Description: ${KOVETA_PACKAGE_SUMMARY}\n ${description}\n")
string(CONCAT control ${control})
file(WRITE ${PROJECT_BINARY_DIR}/debian/control.in "${control}")

set(package_file ${KOVETA_PACKAGE_DIRECTORY}/${PROJECT_NAME}_${PROJECT_VERSION}_${architecture}.deb)
set(staged_programs)
foreach(program IN LISTS KOVETA_INSTALLED_PROGRAMS)
  list(APPEND staged_programs ${stage}/usr/${KOVETA_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${program}>)
endforeach()
add_custom_target(koveta-package
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
  COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${stage}
          ${CMAKE_COMMAND} --install ${PROJECT_BINARY_DIR} --prefix /usr --strip
  COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${PROJECT_BINARY_DIR}/debian/control.in
          -DOUTPUT=${PROJECT_BINARY_DIR}/debian/control ${depends_rule}
          "-DPROGRAMS=${staged_programs}" -DWORK=${PROJECT_BINARY_DIR}/debian/shlibdeps
          -P ${PROJECT_SOURCE_DIR}/cmake/debian_control.cmake
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KOVETA_PACKAGE_DIRECTORY}
  COMMAND ${KOVETA_PYTHON3_FOR_PACKAGES} ${PROJECT_SOURCE_DIR}/cmake/make_package.py
          deb ${stage} ${package_file} ${PROJECT_BINARY_DIR}/debian/control ${PROJECT_SOURCE_DIR}
  COMMAND ${CMAKE_COMMAND} -E echo "Package: ${package_file}"
  DEPENDS ${PROJECT_SOURCE_DIR}/cmake/make_package.py ${PROJECT_SOURCE_DIR}/cmake/debian_control.cmake
  VERBATIM)
add_dependencies(koveta-package ${programs})

# The package preset's build also makes the cross-built packages, each in a
# build tree of its own through its own workflow, so that one workflow
# leaves every package in build/packages.
option(KOVETA_CROSS_PACKAGES "Make the arm64 package and the Windows zip with target cross-packages" OFF)
if(KOVETA_CROSS_PACKAGES)
  add_custom_target(cross-packages
    COMMAND ${CMAKE_COMMAND} --workflow --preset package-win64
    COMMAND ${CMAKE_COMMAND} --workflow --preset package-arm64
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    USES_TERMINAL
    VERBATIM)
endif()
