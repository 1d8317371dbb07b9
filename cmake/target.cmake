# Compile-time settings of the three programs, kept in one place.
#   native   Linux x86-64: quandrel, quandrel-tools
#   i386     Linux i386:   quandrel32, quandrel-tools32 (32-bit node counters)
#   windows  Win64 (mingw-w64, posix threads, static): quandrel-win.exe, quandrel-tools-win.exe
set(QUANDREL_FLAGS -Wall -Wextra)
set(QUANDREL_DEFINES "")
set(QUANDREL_LINK_FLAGS "")

if(QUANDREL_TARGET STREQUAL "native")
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
  list(APPEND QUANDREL_DEFINES __USE_MINGW_ANSI_STDIO=1)
  list(APPEND QUANDREL_LINK_FLAGS -static)
  set(QUANDREL_ENGINE_NAME quandrel-win)
  set(QUANDREL_TOOLS_NAME quandrel-tools-win)
else()
  message(FATAL_ERROR "QUANDREL_TARGET must be native, i386 or windows")
endif()

# The Linux programs are position-dependent: the engine's large tables are then addressed
# directly rather than through the instruction pointer, measurably faster; with clang, -O2
# beats -O3 (doc/speed.md).
if(NOT QUANDREL_TARGET STREQUAL "windows" AND NOT QUANDREL_SANITIZE)
  list(APPEND QUANDREL_FLAGS -fno-pie)
  list(APPEND QUANDREL_LINK_FLAGS -no-pie)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
endif()

# Every program holds the engine twice, for any CPU and for CPUs with POPCNT, and chooses
# at start-up (src/app/flavour.h): Debian's baselines (amd64, i386) have no POPCNT.
set(QUANDREL_POPCNT_FLAVOUR ON)
list(APPEND QUANDREL_DEFINES QUANDREL_POPCNT_FLAVOUR=1)
set(QUANDREL_POPCNT_FLAVOUR_FLAGS -mpopcnt)
set(QUANDREL_POPCNT_FLAVOUR_DEFINES quandrel=quandrel_popcnt)

# Profile-guided builds (the Makefile trains on the benchmark, scripts/pgo-train):
# QUANDREL_PGO_GENERATE=DIR builds programs that write their profile into DIR,
# QUANDREL_PGO_USE=PATH builds with it (clang: the merged file; g++: the folder).
if(QUANDREL_PGO_GENERATE OR QUANDREL_PGO_USE)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    if(QUANDREL_PGO_GENERATE)
      set(QUANDREL_PGO_FLAGS -fprofile-instr-generate=${QUANDREL_PGO_GENERATE}/%m-%p.profraw)
    else()
      set(QUANDREL_PGO_FLAGS -fprofile-instr-use=${QUANDREL_PGO_USE} -Wno-profile-instr-unprofiled)
      set(QUANDREL_PGO_DEPENDS ${QUANDREL_PGO_USE})
    endif()
  else()
    # Profile files are named after the object files relative to the build folder, so that
    # the training build and the final one find the same names.
    if(QUANDREL_PGO_GENERATE)
      set(QUANDREL_PGO_FLAGS -fprofile-generate=${QUANDREL_PGO_GENERATE} -fprofile-update=single)
    else()
      set(QUANDREL_PGO_FLAGS -fprofile-use=${QUANDREL_PGO_USE} -fprofile-partial-training -Wno-missing-profile)
      set(QUANDREL_PGO_DEPENDS ${QUANDREL_PGO_USE}/trained)
    endif()
    list(APPEND QUANDREL_PGO_FLAGS -fprofile-prefix-path=${CMAKE_BINARY_DIR})
  endif()
  list(APPEND QUANDREL_FLAGS ${QUANDREL_PGO_FLAGS})
  list(APPEND QUANDREL_LINK_FLAGS ${QUANDREL_PGO_FLAGS})
endif()

# The default search (QUANDREL_SEARCH): the normal builds keep the classic one; a build for
# testers of the strong search (make EXE=... SEARCH=strong) makes that the default.
if(QUANDREL_SEARCH STREQUAL "strong")
  list(APPEND QUANDREL_DEFINES QUANDREL_STRONG_BY_DEFAULT=1)
elseif(NOT QUANDREL_SEARCH STREQUAL "classic")
  message(FATAL_ERROR "QUANDREL_SEARCH must be classic or strong")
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
