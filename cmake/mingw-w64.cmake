# Cross build for 64-bit Windows: clang targeting MinGW-w64, over Debian's
# MinGW-w64 runtime, headers, binutils and the posix flavour of its GCC's
# libstdc++ (g++-mingw-w64-x86-64-posix; the win32 flavour has no std::thread
# or std::mutex). clang rather than that GCC because GCC only emulates
# thread-local storage on this target, a call for every access to a
# per-thread global, while clang reaches them through the thread's TLS slot
# as a native Windows compiler does. The programs are linked statically, so
# they need nothing beyond the DLLs every Windows installation has, and are
# run under Wine when the build is tested.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TALVO_MINGW_PREFIX x86_64-w64-mingw32)
# C only for GoogleTest's project, which enables it.
set(CMAKE_C_COMPILER clang)
set(CMAKE_C_COMPILER_TARGET ${TALVO_MINGW_PREFIX})
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET ${TALVO_MINGW_PREFIX})
set(CMAKE_RC_COMPILER ${TALVO_MINGW_PREFIX}-windres)
# The target's binutils, which the import check reads the programs with.
foreach(tool AR RANLIB OBJDUMP)
  string(TOLOWER ${tool} name)
  set(CMAKE_${tool} /usr/bin/${TALVO_MINGW_PREFIX}-${name} CACHE FILEPATH "")
endforeach()

# clang looks for the MinGW GCC's libraries under a numbered version
# directory; Debian keeps the posix flavour's in its own, so it is named.
set(TALVO_MINGW_GCC_DIR /usr/lib/gcc/${TALVO_MINGW_PREFIX}/12-posix
    CACHE PATH "The MinGW-w64 GCC directory whose libstdc++ and libgcc the Windows programs link")
if(NOT EXISTS ${TALVO_MINGW_GCC_DIR}/include/c++)
  message(FATAL_ERROR "No MinGW-w64 libstdc++ in ${TALVO_MINGW_GCC_DIR} (apt-get install g++-mingw-w64-x86-64-posix)")
endif()
set(cxx_include ${TALVO_MINGW_GCC_DIR}/include/c++)
string(JOIN " " CMAKE_CXX_FLAGS_INIT
       "-isystem ${cxx_include} -isystem ${cxx_include}/${TALVO_MINGW_PREFIX} -isystem ${cxx_include}/backward")
# libstdc++, libgcc and winpthreads inside every program; -pthread puts
# winpthreads in the group of runtime libraries that libstdc++ calls into.
# Linked by LLVM's linker: GNU ld warns at every program that clang and GCC
# size their COMDAT copies of a few standard type descriptors differently
# (std::exception's, std::thread's state); the copies are alike and either
# linker keeps one. Every thread (the main one, the helpers, the workers) gets the
# stack the program's header reserves: 2 MB, as GNU ld gives, where LLVM's
# linker would give 1 MB.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -pthread -fuse-ld=lld -Wl,--stack,0x200000 -L${TALVO_MINGW_GCC_DIR}")

set(CMAKE_FIND_ROOT_PATH /usr/${TALVO_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests run the programs under Wine in a prefix of the build's own, without
# Wine's debug chatter on standard error.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(TALVO_WINE wine)
  if(TALVO_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR env WINEDEBUG=-all WINEPREFIX=${CMAKE_BINARY_DIR}/wine ${TALVO_WINE})
  endif()
endif()
