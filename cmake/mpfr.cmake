# MPFR and GMP: exact big-number references for the tests of the arithmetic,
# the number scanner and the reference model.
#
# Makes the INTERFACE target koveta_mpfr. Where both libraries and their
# headers are found (a native build; the cross sysroots have none), it brings
# their headers, libraries and the definition KOVETA_HAVE_MPFR=1, and
# KOVETA_HAVE_MPFR is ON; elsewhere the target is empty, the variable OFF and
# the tests that need MPFR report themselves skipped.
include_guard(GLOBAL)

find_path(KOVETA_MPFR_INCLUDE_DIR mpfr.h)
find_path(KOVETA_GMP_INCLUDE_DIR gmp.h)
find_library(KOVETA_MPFR_LIBRARY mpfr)
find_library(KOVETA_GMP_LIBRARY gmp)

add_library(koveta_mpfr INTERFACE)
if(KOVETA_MPFR_INCLUDE_DIR AND KOVETA_GMP_INCLUDE_DIR AND KOVETA_MPFR_LIBRARY AND KOVETA_GMP_LIBRARY)
  set(KOVETA_HAVE_MPFR ON)
  target_include_directories(koveta_mpfr SYSTEM INTERFACE
    ${KOVETA_MPFR_INCLUDE_DIR} ${KOVETA_GMP_INCLUDE_DIR})
  target_link_libraries(koveta_mpfr INTERFACE ${KOVETA_MPFR_LIBRARY} ${KOVETA_GMP_LIBRARY})
  target_compile_definitions(koveta_mpfr INTERFACE KOVETA_HAVE_MPFR=1)
else()
  set(KOVETA_HAVE_MPFR OFF)
  message(STATUS "MPFR/GMP not found: the exact-reference tests will be skipped")
endif()
