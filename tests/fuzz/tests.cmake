# The fuzz corpus seen from outside (native build): the xboard and UCI inputs replayed through the
# three programs as their standard input (the Windows one under wine, in the protocol tests'
# prefix), and perft of every sound position of the FEN corpus against Stockfish (the FEN
# harness of the fuzz build, make fuzz-build, picks the sound positions).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(FUZZ_DIR ${CMAKE_SOURCE_DIR}/tests/fuzz)
set(QUANDREL_FUZZ_FEN "${CMAKE_SOURCE_DIR}/build/fuzz/bin/fuzz_fen"
    CACHE FILEPATH "the FEN harness of the fuzz build")
find_program(FUZZ_STOCKFISH stockfish PATHS /usr/games)
if(NOT FUZZ_STOCKFISH)
  set(FUZZ_STOCKFISH stockfish-not-found)
endif()

set(FUZZ_REPLAY ${Python3_EXECUTABLE} ${FUZZ_DIR}/replay_programs.py)
add_test(NAME fuzz.programs.quandrel COMMAND ${FUZZ_REPLAY} ${QUANDREL_BIN_DIR}/quandrel)
add_test(NAME fuzz.programs.quandrel32 COMMAND ${FUZZ_REPLAY} ${QUANDREL_BIN_DIR}/quandrel32)
# The Windows program's reader thread rests 50 ms after every line, so its replay is mostly
# waiting: many programs run at once. A stream that hangs there is run a second time.
add_test(NAME fuzz.programs.win COMMAND ${FUZZ_REPLAY} --jobs 24 --wineprefix ${CMAKE_BINARY_DIR}/protocol-wineprefix
                                        ${QUANDREL_BIN_DIR}/quandrel-win.exe)
set_tests_properties(fuzz.programs.quandrel fuzz.programs.quandrel32 PROPERTIES LABELS "fuzz;blackbox" TIMEOUT 600
                                                                                 PROCESSORS 2)
set_tests_properties(fuzz.programs.win PROPERTIES FIXTURES_REQUIRED protocol_wine LABELS "fuzz;blackbox;wine"
                                                  TIMEOUT 1800 PROCESSORS 2)

add_test(NAME fuzz.perft_vs_stockfish
         COMMAND ${Python3_EXECUTABLE} ${FUZZ_DIR}/perft_corpus.py --fuzz-fen ${QUANDREL_FUZZ_FEN}
                 --tools ${QUANDREL_BIN_DIR}/quandrel-tools --stockfish ${FUZZ_STOCKFISH})
set_tests_properties(fuzz.perft_vs_stockfish PROPERTIES LABELS "fuzz;perft;blackbox" TIMEOUT 600)
