# Protocol transcripts: every transcript runs against this tree's engine (the Windows one
# under wine); the tsan tree runs those about line input against the native engine built with
# the input reader thread under ThreadSanitizer. determinism.txt compares the searches of
# each build with those of the x86-64 engine (QUANDREL_REFERENCE_ENGINE, a program of the
# native tree, in the other trees).
set(PROTOCOL_DIR ${CMAKE_CURRENT_LIST_DIR})
set(PROTOCOL_RUNNER ${Python3_EXECUTABLE} ${PROTOCOL_DIR}/run_transcripts.py)
set(engine ${QUANDREL_ENGINE})
set(flavour "")
if(QUANDREL_PROGRAMS STREQUAL "tsan")
  set(flavour --flavour linux-thread)
endif()

file(GLOB PROTOCOL_TRANSCRIPTS CONFIGURE_DEPENDS ${PROTOCOL_DIR}/transcripts/*.txt)
set(PROTOCOL_READER_TRANSCRIPTS features longline burst search-input eof ponder-hit ponder-miss ponder-commands analyze
    uci-commands uci-search uci-waiting threads)
list(REMOVE_ITEM PROTOCOL_TRANSCRIPTS ${PROTOCOL_DIR}/transcripts/determinism.txt)
set(tests "")
foreach(transcript ${PROTOCOL_TRANSCRIPTS})
  get_filename_component(name ${transcript} NAME_WE)
  if(QUANDREL_PROGRAMS STREQUAL "tsan" AND NOT name IN_LIST PROTOCOL_READER_TRANSCRIPTS)
    continue()
  endif()
  set(test protocol.${name}.${QUANDREL_PROGRAMS})
  add_test(NAME ${test} COMMAND ${PROTOCOL_RUNNER} ${flavour} ${engine} ${transcript})
  set_tests_properties(${test} PROPERTIES LABELS "protocol" TIMEOUT 300)
  list(APPEND tests ${test})
endforeach()

# Fixed-depth searches print the same records on every run and in every build.
set(reference ${QUANDREL_REFERENCE_ENGINE})
if(QUANDREL_PROGRAMS STREQUAL "quandrel")
  set(reference ${engine})
endif()
if(reference)
  set(program ${engine})
  if(QUANDREL_PROGRAMS STREQUAL "tsan")
    set(program ${engine},flavour=linux-thread)
  endif()
  set(test protocol.determinism.${QUANDREL_PROGRAMS})
  # The program runs once more with each of the network's plain and SSE2 kernels.
  add_test(NAME ${test} COMMAND ${PROTOCOL_RUNNER} --compare --program ${reference} --program ${program}
                                --program ${program},simd=scalar --program ${program},simd=sse2
                                ${PROTOCOL_DIR}/transcripts/determinism.txt)
  set_tests_properties(${test} PROPERTIES LABELS "protocol" TIMEOUT 300)
  list(APPEND tests ${test})
endif()

# Searches started and stopped 1000 times with 1 to 8 threads, the count changing between
# them, cut short by ?, a new position, exit or quit; every line checked (with stockfish).
set(test protocol.threads-stress.${QUANDREL_PROGRAMS})
add_test(NAME ${test} COMMAND ${Python3_EXECUTABLE} ${PROTOCOL_DIR}/threads_stress.py ${engine})
set_tests_properties(${test} PROPERTIES LABELS "protocol;stress" TIMEOUT 900)
list(APPEND tests ${test})
quandrel_blackbox_tests(${tests})
