# Perft of quandrel-tools against Stockfish on random-game and rule-stressing positions,
# and the long perft counts of the well-known positions (label "deep", left out of
# `make test`; run them with `make test-deep` or `ctest -L deep`).
if(NOT QUANDREL_PROGRAMS STREQUAL "quandrel")
  return()
endif()
find_program(STOCKFISH_PROGRAM stockfish PATHS /usr/games)
if(NOT STOCKFISH_PROGRAM)
  set(STOCKFISH_PROGRAM stockfish-not-found)
endif()

set(PERFT_DIR ${CMAKE_SOURCE_DIR}/tests/perft)
set(PERFT_TOOLS ${QUANDREL_TOOLS})

add_test(NAME perft_vs_stockfish_random_games
         COMMAND ${Python3_EXECUTABLE} ${PERFT_DIR}/compare_stockfish.py --tools ${PERFT_TOOLS}
                 --stockfish ${STOCKFISH_PROGRAM} --depth 4 --jobs 2 ${PERFT_DIR}/random_positions.fen)
add_test(NAME perft_vs_stockfish_rule_stress
         COMMAND ${Python3_EXECUTABLE} ${PERFT_DIR}/compare_stockfish.py --tools ${PERFT_TOOLS}
                 --stockfish ${STOCKFISH_PROGRAM} --mirror --jobs 2 ${PERFT_DIR}/stress_positions.fen)
# Chess960: random start positions (X-FEN and Shredder-FEN castling) and positions reached
# from them by random moves, Stockfish playing Chess960.
add_test(NAME perft_vs_stockfish_chess960
         COMMAND ${Python3_EXECUTABLE} ${PERFT_DIR}/compare_stockfish.py --tools ${PERFT_TOOLS}
                 --stockfish ${STOCKFISH_PROGRAM} --chess960 120 --walks 4 --depth 4 --jobs 2)
set_tests_properties(perft_vs_stockfish_random_games perft_vs_stockfish_rule_stress perft_vs_stockfish_chess960
                     PROPERTIES LABELS "perft;blackbox" TIMEOUT 300 PROCESSORS 2)

# A quick count of the start position and of one with every kind of move, without Stockfish
# (`make check` runs these).
add_test(NAME perft.smoke.start COMMAND ${PERFT_TOOLS} perft 4)
add_test(NAME perft.smoke.kiwipete
         COMMAND ${PERFT_TOOLS} perft 3 "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1")
set_tests_properties(perft.smoke.start PROPERTIES PASS_REGULAR_EXPRESSION "Nodes searched: 197281\n")
set_tests_properties(perft.smoke.kiwipete PROPERTIES PASS_REGULAR_EXPRESSION "Nodes searched: 97862\n")
# Castling rights of a king off the e-file: dropped in standard chess (24 moves), castling in a
# Chess960 game (26, d1h1 and d1a1 among them).
add_test(NAME perft.smoke.rights_off_home COMMAND ${PERFT_TOOLS} perft 1 "4k3/8/8/8/8/8/8/R2K3R w KQ - 0 1")
add_test(NAME perft.smoke.rights_off_home_chess960
         COMMAND ${PERFT_TOOLS} perft --chess960 1 "4k3/8/8/8/8/8/8/R2K3R w KQ - 0 1")
set_tests_properties(perft.smoke.rights_off_home PROPERTIES PASS_REGULAR_EXPRESSION "\nNodes searched: 24\n")
set_tests_properties(perft.smoke.rights_off_home_chess960
                     PROPERTIES PASS_REGULAR_EXPRESSION "d1a1: 1\n(.*\n)?d1h1: 1\n\nNodes searched: 26\n")
set_tests_properties(perft.smoke.start perft.smoke.kiwipete perft.smoke.rights_off_home
                     perft.smoke.rights_off_home_chess960 PROPERTIES LABELS "perft;smoke" TIMEOUT 60)

# name depth count FEN
set(PERFT_DEEP_CASES
    "start|6|119060324|rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
    "start|7|3195901860|rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
    "kiwipete|5|193690690|r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
    "rook_endgame|7|178633661|8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"
    "promotions_and_pins|6|706045033|r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1"
    "promotions_and_pins_mirrored|6|706045033|r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1"
    "discovered_promotion|5|89941194|rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8"
    "quiet_middlegame|5|164075551|r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10")
foreach(c ${PERFT_DEEP_CASES})
  string(REPLACE "|" ";" f "${c}")
  list(GET f 0 name)
  list(GET f 1 depth)
  list(GET f 2 count)
  list(GET f 3 fen)
  separate_arguments(fen_args UNIX_COMMAND "${fen}")
  add_test(NAME perft_deep_${name}_${depth}
           COMMAND ${Python3_EXECUTABLE} ${PERFT_DIR}/expect_count.py ${PERFT_TOOLS} ${depth} ${count} ${fen_args})
  set_tests_properties(perft_deep_${name}_${depth} PROPERTIES LABELS "perft;deep" TIMEOUT 600)
endforeach()
