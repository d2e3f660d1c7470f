# The packages, made by CPack from the install rules:
#   Linux:   koveta_<version>_<arch>.deb (amd64 or arm64)
#   Windows: koveta-<version>-win64.zip
# The package presets (CMakePresets.json) make them under build/packages.
set(CPACK_PACKAGE_NAME koveta)
set(CPACK_PACKAGE_VENDOR "the koveta developers")
set(CPACK_PACKAGE_CONTACT "${KOVETA_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert a radio channel list into EPROM images")
set(CPACK_PACKAGE_DESCRIPTION
    "koveta reads a list of radio channels, one channel a line with its receive
and transmit frequency in kHz, and writes the two binary images of
synthesizer counts that the radio's EPROMs hold: one for the receive side
and one for the transmit side. It prints the counts of every channel while
it works, and stops with the cause and the failing step on a bad list.

The arithmetic is exact and done in software, so the images are the same
bytes on every machine.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-win64)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  if(CMAKE_CROSSCOMPILING)
    # dpkg-shlibdeps knows only the libraries of this machine's own
    # architecture; for another one it finds the cross compiler's copies and
    # names their packages, which a target machine does not have. The
    # dependency comes from the programs' own symbol versions instead (see
    # debian_depends.cmake), which needs the C++ run time linked in.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
    if(CMAKE_SYSTEM_PROCESSOR STREQUAL aarch64)
      set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
    else()
      message(FATAL_ERROR "No Debian architecture for ${CMAKE_SYSTEM_PROCESSOR}")
    endif()
    set(KOVETA_PACKAGED_FILES)
    foreach(program IN LISTS KOVETA_INSTALLED_PROGRAMS)
      list(APPEND KOVETA_PACKAGED_FILES $<TARGET_FILE:${program}>)
    endforeach()
    set(KOVETA_DEPENDS_FILE ${PROJECT_BINARY_DIR}/debian/depends)
    add_custom_command(OUTPUT ${KOVETA_DEPENDS_FILE}
      COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DOUTPUT=${KOVETA_DEPENDS_FILE}
              "-DPROGRAMS=${KOVETA_PACKAGED_FILES}" -P ${PROJECT_SOURCE_DIR}/cmake/debian_depends.cmake
      DEPENDS ${KOVETA_INSTALLED_PROGRAMS} ${PROJECT_SOURCE_DIR}/cmake/debian_depends.cmake
      COMMENT "Finding the package dependencies of the programs"
      VERBATIM)
    # Not part of all: only a package needs it, and only a program with the
    # C++ run time linked in passes (the package-arm64 preset builds it).
    add_custom_target(koveta-debian-depends DEPENDS ${KOVETA_DEPENDS_FILE})
    # Read by CPack when it runs, after the build.
    set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/debian/cpack_options.cmake)
    file(WRITE ${CPACK_PROJECT_CONFIG_FILE}
      "if(NOT EXISTS \"${KOVETA_DEPENDS_FILE}\")\n"
      "  message(FATAL_ERROR \"No package dependencies: build the target koveta-debian-depends first\")\n"
      "endif()\n"
      "file(READ \"${KOVETA_DEPENDS_FILE}\" CPACK_DEBIAN_PACKAGE_DEPENDS)\n"
      "string(STRIP \"\${CPACK_DEBIAN_PACKAGE_DEPENDS}\" CPACK_DEBIAN_PACKAGE_DEPENDS)\n")
  else()
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  endif()
endif()

include(CPack)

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
