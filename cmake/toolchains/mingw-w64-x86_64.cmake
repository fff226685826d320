# Cross build for 64-bit Windows with Debian's mingw-w64 (posix threads, so
# std::thread and std::mutex work). Extra prefixes with Windows libraries
# (GoogleTest, Highway, Qt) go in CMAKE_PREFIX_PATH / CMAKE_FIND_ROOT_PATH.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(HEXLINES_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${HEXLINES_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${HEXLINES_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${HEXLINES_MINGW_TRIPLE}-windres)
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${HEXLINES_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Tests and generated steps run the Windows programs through wine.
find_program(HEXLINES_WINE NAMES wine wine64)
if(HEXLINES_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${HEXLINES_WINE})
endif()
# The C and C++ runtimes go into each program, DLL and plugin, so nothing
# needs mingw's own DLLs beside it. A program links them the plain static
# way, taking only the parts it uses: the whole of winpthread would bring
# its own version record into the program beside the program's.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(HEXLINES_MINGW_STATIC_RUNTIME
    "-static-libgcc -static-libstdc++ -Wl,-Bstatic,--whole-archive -lwinpthread -Wl,--no-whole-archive,-Bdynamic")
set(CMAKE_SHARED_LINKER_FLAGS_INIT ${HEXLINES_MINGW_STATIC_RUNTIME})
set(CMAKE_MODULE_LINKER_FLAGS_INIT ${HEXLINES_MINGW_STATIC_RUNTIME})
