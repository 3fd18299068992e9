# pbx_add_texts(TARGET): turns the subsystem's table of texts (texts.def in
# the folder of the calling CMakeLists.txt, UTF-8) into CP932 byte strings at
# build time, compiled into TARGET. Code includes "DIR/texts.h", where DIR is
# the folder's path below the project (e.g. "phonebook/texts.h").
find_package(Python3 REQUIRED COMPONENTS Interpreter)

function(pbx_add_texts target)
    set(table ${CMAKE_CURRENT_SOURCE_DIR}/texts.def)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    set(out ${PROJECT_BINARY_DIR}/generated/${folder})
    file(MAKE_DIRECTORY ${out})
    add_custom_command(
        OUTPUT ${out}/texts.h ${out}/texts.cpp
        COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/cmake/generate_texts.py
                ${table} ${out} ${folder}/texts
        DEPENDS ${table} ${PROJECT_SOURCE_DIR}/cmake/generate_texts.py
        COMMENT "Converting ${folder}/texts.def to CP932"
        VERBATIM)
    target_sources(${target} PRIVATE ${out}/texts.h ${out}/texts.cpp)
    target_include_directories(${target} PUBLIC ${PROJECT_BINARY_DIR}/generated)
endfunction()
