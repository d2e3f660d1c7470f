# cmake -DGZIP=... -DINPUT=... -DOUTPUT=... -P gzip_file.cmake
# Compresses INPUT into OUTPUT with gzip -9n: best compression, and no file
# name or time stamp in the header, so the result depends on the bytes alone.
get_filename_component(directory ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${directory})
execute_process(COMMAND ${GZIP} -9nc
  INPUT_FILE ${INPUT}
  OUTPUT_FILE ${OUTPUT}.part
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUTPUT}.part)
  message(FATAL_ERROR "gzip failed on ${INPUT}: ${status}")
endif()
file(RENAME ${OUTPUT}.part ${OUTPUT})
