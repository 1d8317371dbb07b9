# The fuzz corpus seen from outside: the xboard and UCI inputs replayed through this tree's
# engine as its standard input. (The perft of the FEN corpus's sound positions against
# Stockfish needs the FEN harness: it is a test of the fuzz tree, tests/fuzz/CMakeLists.txt.)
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
