# series_embed_files(<target> <name> <symbol> <file> [<symbol> <file>...])
# Turns each file into a byte array `embedded::<symbol>` at build time and adds the generated embedded/<name>.cpp and
# embedded/<name>.h to <target>; the header declares each array with its length, so std::size gives the file's size.
# A changed file re-generates both. Relative file paths are taken from the current source directory.
set(SERIES_EMBED_FILES_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/EmbedFilesScript.cmake")

function(series_embed_files target name)
    set(pairs ${ARGN})
    list(LENGTH pairs count)
    math(EXPR odd "${count} % 2")
    if(count EQUAL 0 OR odd)
        message(FATAL_ERROR "series_embed_files: expected <symbol> <file> pairs, got: ${pairs}")
    endif()

    set(arguments)
    set(files)
    math(EXPR last "${count} - 1")
    foreach(index RANGE 0 ${last} 2)
        math(EXPR next "${index} + 1")
        list(GET pairs ${index} symbol)
        list(GET pairs ${next} file)
        cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
        list(APPEND arguments "${symbol}" "${file}")
        list(APPEND files "${file}")
    endforeach()

    set(directory "${CMAKE_CURRENT_BINARY_DIR}/embedded")
    set(source "${directory}/${name}.cpp")
    set(header "${directory}/${name}.h")
    add_custom_command(
        OUTPUT "${source}" "${header}"
        COMMAND "${CMAKE_COMMAND}" -P "${SERIES_EMBED_FILES_SCRIPT}" "${source}" "${header}" "embedded/${name}.h"
                ${arguments}
        DEPENDS ${files} "${SERIES_EMBED_FILES_SCRIPT}"
        COMMENT "Embedding ${name}"
        VERBATIM)
    target_sources(${target} PRIVATE "${source}" "${header}")
    target_include_directories(${target} PRIVATE "${CMAKE_CURRENT_BINARY_DIR}")
endfunction()
