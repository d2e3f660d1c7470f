# cmake -DTEMPLATE=... -DOUTPUT=... -DPROGRAMS=a;b -DWORK=DIR
#       (-DSHLIBDEPS=ON | -DDEPENDS_FILE=FILE) -P debian_control.cmake
#
# The control file of the .deb: TEMPLATE with @DEPENDS@ replaced by the
# programs' dependencies, from dpkg-shlibdeps (programs of this machine's
# architecture) or from DEPENDS_FILE (debian_depends.cmake's result).
if(SHLIBDEPS)
  file(REMOVE_RECURSE ${WORK})
  file(MAKE_DIRECTORY ${WORK}/debian)
  file(TOUCH ${WORK}/debian/control)
  set(arguments)
  foreach(program IN LISTS PROGRAMS)
    list(APPEND arguments -e${program})
  endforeach()
  execute_process(COMMAND dpkg-shlibdeps -O ${arguments} WORKING_DIRECTORY ${WORK}
    OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT output MATCHES "shlibs:Depends=([^\n]+)")
    message(FATAL_ERROR "dpkg-shlibdeps failed (${status}): ${errors}")
  endif()
  set(depends "${CMAKE_MATCH_1}")
else()
  file(READ ${DEPENDS_FILE} depends)
endif()
string(STRIP "${depends}" depends)
file(READ ${TEMPLATE} control)
string(REPLACE "@DEPENDS@" "${depends}" control "${control}")
file(WRITE ${OUTPUT} "${control}")
