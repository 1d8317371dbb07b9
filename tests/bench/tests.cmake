# The search signature of this tree's programs: `quandrel-tools bench 4` and the engine's own
# `bench` command line at the default depth (the full signature, then the speed). The counts
# are those of tests/common/bench_signature.txt, the same in every build.
set(test_signature bench.signature.${QUANDREL_PROGRAMS})
set(test_engine bench.engine.${QUANDREL_PROGRAMS})
if(QUANDREL_PROGRAMS STREQUAL "tsan")
  return()
endif()
add_test(NAME ${test_signature} COMMAND ${QUANDREL_RUN} ${QUANDREL_TOOLS} bench ${BENCH_SIGNATURE_DEPTH})
set_tests_properties(${test_signature} PROPERTIES PASS_REGULAR_EXPRESSION "Nodes searched: ${BENCH_SIGNATURE_NODES}\r?\n"
                                                  LABELS "bench" TIMEOUT 120)
add_test(NAME ${test_engine} COMMAND ${QUANDREL_RUN} ${QUANDREL_ENGINE} bench)
set_tests_properties(${test_engine} PROPERTIES
                     PASS_REGULAR_EXPRESSION "Nodes searched: ${BENCH_DEFAULT_NODES}\r?\nNodes/second: [0-9]+\r?\n$"
                     LABELS "bench" TIMEOUT 300)
quandrel_blackbox_tests(${test_signature} ${test_engine})

# Resident memory while idle, after the first answer to the front end (Linux programs).
if(NOT QUANDREL_PROGRAMS STREQUAL "win")
  add_test(NAME bench.idle_memory.${QUANDREL_PROGRAMS}
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/idle_memory.py ${QUANDREL_ENGINE})
  set_tests_properties(bench.idle_memory.${QUANDREL_PROGRAMS} PROPERTIES LABELS "bench" TIMEOUT 120)
endif()

# The hash table's memory taken when its size is set and given back when it shrinks (Linux
# programs).
if(NOT QUANDREL_PROGRAMS STREQUAL "win")
  add_test(NAME bench.hash_memory.${QUANDREL_PROGRAMS}
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/hash_memory.py ${QUANDREL_ENGINE})
  set_tests_properties(bench.hash_memory.${QUANDREL_PROGRAMS} PROPERTIES LABELS "bench" TIMEOUT 120)
endif()
