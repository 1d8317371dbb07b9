# The search signature: `quandrel-tools bench 4` searches the same number of nodes in every
# build. tests/unit/bench_test.cpp pins the same number natively and as i386 (update both
# together); these runs check the programs themselves,
# the Windows one under wine (in the protocol tests' prefix).
set(BENCH_SIGNATURE_DEPTH 4)
set(BENCH_SIGNATURE_NODES 287380)
add_test(NAME bench.signature.quandrel-tools COMMAND ${QUANDREL_BIN_DIR}/quandrel-tools bench ${BENCH_SIGNATURE_DEPTH})
add_test(NAME bench.signature.quandrel-tools32
         COMMAND ${QUANDREL_BIN_DIR}/quandrel-tools32 bench ${BENCH_SIGNATURE_DEPTH})
add_test(NAME bench.signature.win
         COMMAND env WINEDEBUG=-all WINEPREFIX=${CMAKE_BINARY_DIR}/protocol-wineprefix WINEDLLOVERRIDES=mscoree,mshtml=
                 wine ${QUANDREL_BIN_DIR}/quandrel-tools-win.exe bench ${BENCH_SIGNATURE_DEPTH})
set_tests_properties(bench.signature.quandrel-tools bench.signature.quandrel-tools32 bench.signature.win
                     PROPERTIES PASS_REGULAR_EXPRESSION "Nodes searched: ${BENCH_SIGNATURE_NODES}\r?\n" LABELS "bench" TIMEOUT 120)
set_tests_properties(bench.signature.win PROPERTIES FIXTURES_REQUIRED protocol_wine LABELS "bench;wine")

# The engine's own `bench` command line at the default depth: the full signature, then the speed.
set(BENCH_DEFAULT_NODES 14921543)
add_test(NAME bench.engine.quandrel COMMAND ${QUANDREL_BIN_DIR}/quandrel bench)
add_test(NAME bench.engine.quandrel32 COMMAND ${QUANDREL_BIN_DIR}/quandrel32 bench)
add_test(NAME bench.engine.win
         COMMAND env WINEDEBUG=-all WINEPREFIX=${CMAKE_BINARY_DIR}/protocol-wineprefix WINEDLLOVERRIDES=mscoree,mshtml=
                 wine ${QUANDREL_BIN_DIR}/quandrel-win.exe bench)
set_tests_properties(bench.engine.quandrel bench.engine.quandrel32 bench.engine.win
                     PROPERTIES PASS_REGULAR_EXPRESSION "Nodes searched: ${BENCH_DEFAULT_NODES}\r?\nNodes/second: [0-9]+\r?\n$"
                     LABELS "bench" TIMEOUT 300)
set_tests_properties(bench.engine.win PROPERTIES FIXTURES_REQUIRED protocol_wine LABELS "bench;wine")

# Resident memory while idle, after the first answer to the front end (Linux programs).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
foreach(p quandrel quandrel32)
  add_test(NAME bench.idle_memory.${p} COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/idle_memory.py
                                               ${QUANDREL_BIN_DIR}/${p})
  set_tests_properties(bench.idle_memory.${p} PROPERTIES LABELS "bench" TIMEOUT 120)
endforeach()
