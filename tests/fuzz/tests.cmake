# The fuzz corpus seen from outside: the xboard and UCI inputs replayed through this tree's
# engine as its standard input, and (native tree) perft of every sound position of the FEN
# corpus against Stockfish. That test needs the FEN harness of the fuzz tree (make fuzz-build),
# which picks the sound positions: QUANDREL_FUZZ_FEN names it.
set(FUZZ_DIR ${CMAKE_SOURCE_DIR}/tests/fuzz)
if(QUANDREL_PROGRAMS STREQUAL "tsan")
  return()
endif()

set(test fuzz.programs.${QUANDREL_PROGRAMS})
if(QUANDREL_PROGRAMS STREQUAL "win")
  # The Windows program's reader thread rests 50 ms after every line, so its replay is mostly
  # waiting: many programs run at once.
  add_test(NAME ${test} COMMAND ${Python3_EXECUTABLE} ${FUZZ_DIR}/replay_programs.py --jobs 24 ${QUANDREL_ENGINE})
  set_tests_properties(${test} PROPERTIES LABELS "fuzz;blackbox" TIMEOUT 1800 PROCESSORS 2)
else()
  add_test(NAME ${test} COMMAND ${Python3_EXECUTABLE} ${FUZZ_DIR}/replay_programs.py ${QUANDREL_ENGINE})
  set_tests_properties(${test} PROPERTIES LABELS "fuzz;blackbox" TIMEOUT 600 PROCESSORS 2)
endif()
quandrel_blackbox_tests(${test})

if(QUANDREL_PROGRAMS STREQUAL "quandrel")
  set(QUANDREL_FUZZ_FEN "${CMAKE_SOURCE_DIR}/build/fuzz/bin/fuzz_fen" CACHE FILEPATH "the FEN harness of the fuzz build")
  find_program(FUZZ_STOCKFISH stockfish PATHS /usr/games)
  if(NOT FUZZ_STOCKFISH)
    set(FUZZ_STOCKFISH stockfish-not-found)
  endif()
  add_test(NAME fuzz.perft_vs_stockfish
           COMMAND ${Python3_EXECUTABLE} ${FUZZ_DIR}/perft_corpus.py --fuzz-fen ${QUANDREL_FUZZ_FEN}
                   --tools ${QUANDREL_TOOLS} --stockfish ${FUZZ_STOCKFISH})
  set_tests_properties(fuzz.perft_vs_stockfish PROPERTIES LABELS "fuzz;perft;blackbox" TIMEOUT 600)
endif()
