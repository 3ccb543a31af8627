# The source folders are layered by the build itself (each compiles against only its own folder and those
# below). The command line and the benchmarks link everything, so this checks what the build cannot: that
# they include no ui header. Run with -DSOURCE_ROOT=<checkout>.
cmake_minimum_required(VERSION 3.22)

set(violations "")
foreach(folder tools bench)
    file(GLOB_RECURSE files "${SOURCE_ROOT}/${folder}/*.h" "${SOURCE_ROOT}/${folder}/*.cpp")
    foreach(file IN LISTS files)
        file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"(ui/|UiFont)")
        foreach(line IN LISTS includes)
            file(RELATIVE_PATH shown "${SOURCE_ROOT}" "${file}")
            # The artwork maker draws the editor's own pictures, with the editor's typeface.
            if(NOT shown MATCHES "^tools/artwork/")
                string(APPEND violations "  ${shown}: ${line}\n")
            endif()
        endforeach()
    endforeach()
endforeach()

if(violations)
    message(FATAL_ERROR "Includes of the editor outside it:\n${violations}")
endif()
message(STATUS "Source layers: the command line and the benchmarks include no editor header")
