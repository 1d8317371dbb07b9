# Compile-time settings of the three programs, kept in one place.
#   native   Linux x86-64: quandrel, quandrel-tools
#   i386     Linux i386:   quandrel32, quandrel-tools32 (32-bit node counters)
#   windows  Win64 (mingw-w64, posix threads, static): quandrel-win.exe, quandrel-tools-win.exe
set(QUANDREL_FLAGS -Wall -Wextra)
set(QUANDREL_DEFINES "")
set(QUANDREL_LINK_FLAGS "")

if(QUANDREL_TARGET STREQUAL "native")
  list(APPEND QUANDREL_FLAGS -mpopcnt)
  set(QUANDREL_ENGINE_NAME quandrel)
  set(QUANDREL_TOOLS_NAME quandrel-tools)
elseif(QUANDREL_TARGET STREQUAL "i386")
  list(APPEND QUANDREL_FLAGS -m32)
  list(APPEND QUANDREL_LINK_FLAGS -m32)
  set(CMAKE_CXX_FLAGS "${CMAKE_CXX_FLAGS} -m32")
  set(CMAKE_C_FLAGS "${CMAKE_C_FLAGS} -m32")
  set(CMAKE_EXE_LINKER_FLAGS "${CMAKE_EXE_LINKER_FLAGS} -m32")
  set(QUANDREL_ENGINE_NAME quandrel32)
  set(QUANDREL_TOOLS_NAME quandrel-tools32)
elseif(QUANDREL_TARGET STREQUAL "windows")
  list(APPEND QUANDREL_FLAGS -mpopcnt)
  list(APPEND QUANDREL_DEFINES __USE_MINGW_ANSI_STDIO=1)
  list(APPEND QUANDREL_LINK_FLAGS -static)
  set(QUANDREL_ENGINE_NAME quandrel-win)
  set(QUANDREL_TOOLS_NAME quandrel-tools-win)
else()
  message(FATAL_ERROR "QUANDREL_TARGET must be native, i386 or windows")
endif()

if(QUANDREL_READER_THREAD)
  list(APPEND QUANDREL_DEFINES QUANDREL_READER_THREAD=1)
endif()

# The libFuzzer build (clang): the engine is instrumented for coverage, the harnesses link
# the fuzzer's main.
if(QUANDREL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QUANDREL_FUZZ needs clang (CMAKE_CXX_COMPILER=clang++)")
  endif()
  list(APPEND QUANDREL_FLAGS -fsanitize=fuzzer-no-link)
endif()

if(QUANDREL_SANITIZE)
  list(APPEND QUANDREL_FLAGS -fsanitize=${QUANDREL_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  list(APPEND QUANDREL_LINK_FLAGS -fsanitize=${QUANDREL_SANITIZE})
endif()
