# 64-bit Windows with Debian's MinGW-w64, POSIX thread model (JUCE needs std::thread and std::mutex).
# TESSARINE_WIN64_PREFIX is where the cross-built third-party libraries are (scripts/build-windows makes it).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_AR ${triple}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${triple}-ranlib CACHE FILEPATH "")

if(NOT TESSARINE_WIN64_PREFIX AND DEFINED ENV{TESSARINE_WIN64_PREFIX})
    set(TESSARINE_WIN64_PREFIX "$ENV{TESSARINE_WIN64_PREFIX}")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TESSARINE_WIN64_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${triple} ${TESSARINE_WIN64_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Static archives, not import libraries: what is built must load on a Windows that has nothing installed.
set(ZLIB_USE_STATIC_LIBS ON)
if(TESSARINE_WIN64_PREFIX)
    set(ENV{PKG_CONFIG_LIBDIR} "${TESSARINE_WIN64_PREFIX}/lib/pkgconfig:/usr/${triple}/lib/pkgconfig")
    set(ENV{PKG_CONFIG_PATH} "")
endif()

# The C and C++ runtimes and winpthreads go into each binary.
set(static_runtime "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${static_runtime}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${static_runtime}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${static_runtime}")
