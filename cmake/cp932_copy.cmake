# cmake -DSOURCE=in -DTARGET=out -P cp932_copy.cmake: writes the UTF-8 file
# SOURCE as CP932 to TARGET with the iconv program. A character that CP932
# lacks fails the conversion, and TARGET is then left as it was.
if(NOT SOURCE OR NOT TARGET)
    message(FATAL_ERROR "cp932_copy.cmake needs SOURCE and TARGET")
endif()
find_program(PBX_ICONV iconv REQUIRED)
get_filename_component(folder ${TARGET} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
execute_process(
    COMMAND ${PBX_ICONV} -f UTF-8 -t CP932 ${SOURCE}
    OUTPUT_FILE ${TARGET}.part
    ERROR_VARIABLE problem
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    file(REMOVE ${TARGET}.part)
    message(FATAL_ERROR "${SOURCE} holds a character that CP932 lacks: ${problem}")
endif()
file(RENAME ${TARGET}.part ${TARGET})
