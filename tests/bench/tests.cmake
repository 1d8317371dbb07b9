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
