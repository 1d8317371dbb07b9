# Protocol transcripts: every transcript runs against the x86-64, i386 and Windows programs
# (the latter under wine, in a private prefix); those about line input also run against the
# native engine built with the input reader thread under ThreadSanitizer (make tsan).
# determinism.txt compares the searches of all four with each other.
find_package(Python3 COMPONENTS Interpreter REQUIRED)

set(PROTOCOL_DIR ${CMAKE_CURRENT_LIST_DIR})
set(PROTOCOL_RUNNER ${Python3_EXECUTABLE} ${PROTOCOL_DIR}/run_transcripts.py)
set(PROTOCOL_WINEPREFIX ${CMAKE_BINARY_DIR}/protocol-wineprefix)
set(QUANDREL_TSAN_ENGINE "${CMAKE_SOURCE_DIR}/build/tsan/bin/quandrel"
    CACHE FILEPATH "the engine with the input reader thread, built with ThreadSanitizer")

# Creating a wine prefix takes a while and must happen once, before any wine test runs.
add_test(NAME protocol.wineprefix COMMAND ${PROTOCOL_RUNNER} --init-wine --wineprefix ${PROTOCOL_WINEPREFIX})
set_tests_properties(protocol.wineprefix PROPERTIES FIXTURES_SETUP protocol_wine LABELS "protocol;wine" TIMEOUT 600)

file(GLOB PROTOCOL_TRANSCRIPTS CONFIGURE_DEPENDS ${PROTOCOL_DIR}/transcripts/*.txt)
set(PROTOCOL_READER_TRANSCRIPTS features longline burst search-input eof ponder-hit ponder-miss ponder-commands analyze
    uci-commands uci-search threads)
list(REMOVE_ITEM PROTOCOL_TRANSCRIPTS ${PROTOCOL_DIR}/transcripts/determinism.txt)
foreach(transcript ${PROTOCOL_TRANSCRIPTS})
  get_filename_component(name ${transcript} NAME_WE)
  add_test(NAME protocol.${name}.quandrel COMMAND ${PROTOCOL_RUNNER} ${QUANDREL_BIN_DIR}/quandrel ${transcript})
  add_test(NAME protocol.${name}.quandrel32 COMMAND ${PROTOCOL_RUNNER} ${QUANDREL_BIN_DIR}/quandrel32 ${transcript})
  add_test(NAME protocol.${name}.win
           COMMAND ${PROTOCOL_RUNNER} --wineprefix ${PROTOCOL_WINEPREFIX} ${QUANDREL_BIN_DIR}/quandrel-win.exe ${transcript})
  set_tests_properties(protocol.${name}.quandrel protocol.${name}.quandrel32 PROPERTIES LABELS "protocol" TIMEOUT 300)
  set_tests_properties(protocol.${name}.win PROPERTIES FIXTURES_REQUIRED protocol_wine LABELS "protocol;wine" TIMEOUT 300)
  if(name IN_LIST PROTOCOL_READER_TRANSCRIPTS)
    add_test(NAME protocol.${name}.tsan
             COMMAND ${PROTOCOL_RUNNER} --flavour linux-thread ${QUANDREL_TSAN_ENGINE} ${transcript})
    set_tests_properties(protocol.${name}.tsan PROPERTIES LABELS "protocol;tsan" TIMEOUT 300)
  endif()
endforeach()

# Fixed-depth searches print the same records on every run and in every build; each build is
# compared with the x86-64 program in a test of its own.
set(PROTOCOL_DETERMINISM ${PROTOCOL_RUNNER} --wineprefix ${PROTOCOL_WINEPREFIX} --compare
    --program ${QUANDREL_BIN_DIR}/quandrel)
set(PROTOCOL_DETERMINISM_TRANSCRIPT ${PROTOCOL_DIR}/transcripts/determinism.txt)
add_test(NAME protocol.determinism.quandrel
         COMMAND ${PROTOCOL_DETERMINISM} --program ${QUANDREL_BIN_DIR}/quandrel ${PROTOCOL_DETERMINISM_TRANSCRIPT})
add_test(NAME protocol.determinism.quandrel32
         COMMAND ${PROTOCOL_DETERMINISM} --program ${QUANDREL_BIN_DIR}/quandrel32 ${PROTOCOL_DETERMINISM_TRANSCRIPT})
add_test(NAME protocol.determinism.win
         COMMAND ${PROTOCOL_DETERMINISM} --program ${QUANDREL_BIN_DIR}/quandrel-win.exe ${PROTOCOL_DETERMINISM_TRANSCRIPT})
add_test(NAME protocol.determinism.tsan
         COMMAND ${PROTOCOL_DETERMINISM} --program ${QUANDREL_TSAN_ENGINE},flavour=linux-thread
                 ${PROTOCOL_DETERMINISM_TRANSCRIPT})
set_tests_properties(protocol.determinism.quandrel protocol.determinism.quandrel32 PROPERTIES LABELS "protocol" TIMEOUT 300)
set_tests_properties(protocol.determinism.win PROPERTIES FIXTURES_REQUIRED protocol_wine LABELS "protocol;wine" TIMEOUT 300)
set_tests_properties(protocol.determinism.tsan PROPERTIES LABELS "protocol;tsan" TIMEOUT 300)

# Searches started and stopped 1000 times with 1 to 8 threads, the count changing between
# them, cut short by ?, a new position, exit or quit; every line checked (with stockfish).
set(PROTOCOL_STRESS ${Python3_EXECUTABLE} ${PROTOCOL_DIR}/threads_stress.py)
add_test(NAME protocol.threads-stress.quandrel COMMAND ${PROTOCOL_STRESS} ${QUANDREL_BIN_DIR}/quandrel)
add_test(NAME protocol.threads-stress.quandrel32 COMMAND ${PROTOCOL_STRESS} ${QUANDREL_BIN_DIR}/quandrel32)
add_test(NAME protocol.threads-stress.win
         COMMAND ${PROTOCOL_STRESS} --wineprefix ${PROTOCOL_WINEPREFIX} ${QUANDREL_BIN_DIR}/quandrel-win.exe)
add_test(NAME protocol.threads-stress.tsan COMMAND ${PROTOCOL_STRESS} ${QUANDREL_TSAN_ENGINE})
set_tests_properties(protocol.threads-stress.quandrel protocol.threads-stress.quandrel32 PROPERTIES LABELS "protocol"
                     TIMEOUT 600)
set_tests_properties(protocol.threads-stress.win PROPERTIES FIXTURES_REQUIRED protocol_wine LABELS "protocol;wine"
                     TIMEOUT 900)
set_tests_properties(protocol.threads-stress.tsan PROPERTIES LABELS "protocol;tsan" TIMEOUT 900)
