# cmake -DOBJDUMP=... -DOUTPUT=... -DPROGRAMS=a;b -P debian_depends.cmake
#
# The Depends field of a Debian package whose programs need only the C
# library: "libc6 (>= V)", V the newest GLIBC_ symbol version the programs
# use. The C library's symbol versions are the releases that brought each
# symbol, and Debian's libc6 symbols file maps them to those same releases,
# so V is the lowest libc6 that has every symbol; dpkg-shlibdeps gives the
# same for programs of this machine's own architecture. Any other shared
# library stops the packaging: its package cannot be told this way.
set(libc_libraries "^(libc\\.so\\.6|libm\\.so\\.6|ld-linux[-a-z0-9_]*\\.so\\.[0-9]+)$")
set(newest "")
foreach(program IN LISTS PROGRAMS)
  execute_process(COMMAND ${OBJDUMP} -p -T ${program}
    OUTPUT_VARIABLE dump RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} failed on ${program}: ${errors}")
  endif()
  string(REGEX MATCHALL "NEEDED +[^\n]+" needed "${dump}")
  foreach(entry IN LISTS needed)
    string(REGEX REPLACE "NEEDED +" "" library "${entry}")
    string(STRIP "${library}" library)
    if(NOT library MATCHES "${libc_libraries}")
      message(FATAL_ERROR "${program} needs ${library}, which is not part of libc6; "
                          "link the C++ run time statically (-static-libstdc++ -static-libgcc)")
    endif()
  endforeach()
  string(REGEX MATCHALL "GLIBC_[0-9]+(\\.[0-9]+)+" versions "${dump}")
  foreach(version IN LISTS versions)
    string(REPLACE "GLIBC_" "" version "${version}")
    if(newest STREQUAL "" OR version VERSION_GREATER newest)
      set(newest ${version})
    endif()
  endforeach()
endforeach()
if(newest STREQUAL "")
  message(FATAL_ERROR "No GLIBC symbol version in ${PROGRAMS}")
endif()
file(WRITE ${OUTPUT} "libc6 (>= ${newest})\n")
