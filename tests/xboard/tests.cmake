# Analysis mode in xboard as a user drives it (xdotool types into the board window): a
# position loaded, moves entered, two taken back, analysis left. The checks are in
# xboard_analysis.py. The Windows build has no analysis mode.
if(QUANDREL_PROGRAMS STREQUAL "quandrel" OR QUANDREL_PROGRAMS STREQUAL "quandrel32")
  add_test(NAME xboard.analysis.${QUANDREL_PROGRAMS}
           COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/xboard_analysis.py
                   --engine ${QUANDREL_ENGINE}
                   --out ${CMAKE_BINARY_DIR}/tests/xboard/analysis)
  set_tests_properties(xboard.analysis.${QUANDREL_PROGRAMS} PROPERTIES
                       TIMEOUT 240 RESOURCE_LOCK xvfb LABELS "xboard")
  # The same with MultiPV 2 set as the engine settings dialog sets it: the options accepted
  # and two lines per depth.
  add_test(NAME xboard.analysis-multipv.${QUANDREL_PROGRAMS}
           COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/xboard_analysis.py
                   --engine ${QUANDREL_ENGINE} --multipv 2
                   --out ${CMAKE_BINARY_DIR}/tests/xboard/analysis-multipv)
  set_tests_properties(xboard.analysis-multipv.${QUANDREL_PROGRAMS} PROPERTIES
                       TIMEOUT 240 RESOURCE_LOCK xvfb LABELS "xboard")
endif()

# One short game of the engine against Fairy-Max inside xboard (on a virtual X display)
# per case: 40 moves in 20 seconds unless said otherwise, a draw adjudicated after 60 moves. The checks are in
# xboard_game.py. The cases share the X display lock so that xvfb-run never races itself.
#
# case: the protocol (game: xboard's own; uci: through polyglot, -fUCI), pondering (easy /
# hard) and the engine's colour
if(NOT QUANDREL_PROGRAMS STREQUAL "quandrel")
  return()
endif()
set(XBOARD_GAME_CASES
    "game:easy:white"
    "game:hard:black"
    "uci:easy:white"
    "uci:hard:black")

foreach(case ${XBOARD_GAME_CASES})
  string(REPLACE ":" ";" fields "${case}")
  list(GET fields 0 protocol)
  list(GET fields 1 mode)
  list(GET fields 2 color)
  set(ponder "")
  if(mode STREQUAL "hard")
    set(ponder --ponder)
  endif()
  set(uci "")
  set(out ${mode}-${color})
  if(protocol STREQUAL "uci")
    set(uci --uci)
    set(out uci-${mode}-${color})
  endif()
  add_test(NAME xboard.${protocol}.${mode}.${color}
           COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/xboard_game.py ${uci}
                   --engine ${QUANDREL_ENGINE}
                   --out ${CMAKE_BINARY_DIR}/tests/xboard/${out}
                   --engine-color ${color} ${ponder}
                   --tc 0:20 --mps 40 --max-moves 60)
  set_tests_properties(xboard.${protocol}.${mode}.${color} PROPERTIES
                       TIMEOUT 300 RESOURCE_LOCK xvfb LABELS "xboard")
endforeach()

# Clocks as xboard sends them: an increment (level 0 0:20 1) and a fixed time per move (st 2,
# 20 moves: the engine keeps a tenth of a move's time back, 200 ms here, for the time xboard
# takes to read the move; no margin covers a machine with five times more running programs
# than cores, where xboard flagged moves 220 ms late).
add_test(NAME xboard.game.increment
         COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/xboard_game.py
                 --engine ${QUANDREL_ENGINE}
                 --out ${CMAKE_BINARY_DIR}/tests/xboard/increment
                 --tc 0:20 --inc 1 --max-moves 60)
add_test(NAME xboard.game.st
         COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/xboard_game.py
                 --engine ${QUANDREL_ENGINE}
                 --out ${CMAKE_BINARY_DIR}/tests/xboard/st
                 --engine-color black --st 2 --max-moves 20)
set_tests_properties(xboard.game.increment xboard.game.st PROPERTIES
                     TIMEOUT 300 RESOURCE_LOCK xvfb LABELS "xboard")

# Results from set-up positions, where xboard checks every claim and leaves the end of games
# without mating material to the engines. Two games per position (the engine plays the side to
# move first, then the other side, so the capture is its own and then the opponent's move),
# one for the mate: each game must open with the given move and end with the given result,
# its comment matching the pattern.
function(xboard_claim_case name games fen first result comment)
  add_test(NAME xboard.claim.${name}
           COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/xboard_game.py
                   --engine ${QUANDREL_ENGINE}
                   --out ${CMAKE_BINARY_DIR}/tests/xboard/claim-${name}
                   --games ${games} --tc 0:20 --mps 40 --max-moves 12 --no-material-draws
                   --fen ${fen} --first-move ${first} --result ${result} --comment ${comment})
  set_tests_properties(xboard.claim.${name} PROPERTIES TIMEOUT 300 RESOURCE_LOCK xvfb LABELS "xboard")
endfunction()

# King and bishop against king and knight is no draw: the game goes on to the move limit.
xboard_claim_case(minor-pieces 2 "n6k/3r4/8/1B6/8/8/8/4K3 w - - 0 1" "Bxd7" "1/2-1/2" ".*")
# Two bishops on light squares against the bare king: the claim is true. Taking the queen
# is the only move that does not lose.
xboard_claim_case(same-colour-bishops 2 "8/8/8/8/8/8/q4k2/1B1B3K w - - 0 1" "Bxa2" "1/2-1/2"
                  "Insufficient material")
# The mate on the hundredth half-move wins.
xboard_claim_case(mate-at-fifty 1 "7k/8/6K1/8/8/8/8/R7 w - - 99 80" "Ra8#" "1-0" ".*")

# Chess960 inside xboard (-variant fischerandom, claims checked) against Debian's Stockfish
# through polyglot at its lowest strength (Fairy-Max plays no fischerandom): one game per
# case from a fixed start position, 40 moves in 10 seconds, a draw adjudicated after 40 moves.
#
# case: xboard's number of the start position and the engine's colour
set(XBOARD_CHESS960_CASES "100:white" "317:black")
foreach(case ${XBOARD_CHESS960_CASES})
  string(REPLACE ":" ";" fields "${case}")
  list(GET fields 0 frc)
  list(GET fields 1 color)
  add_test(NAME xboard.fischerandom.${frc}.${color}
           COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/xboard_game.py
                   --engine ${QUANDREL_ENGINE}
                   --out ${CMAKE_BINARY_DIR}/tests/xboard/fischerandom-${frc}-${color}
                   --engine-color ${color} --variant fischerandom --frc-position ${frc}
                   --opponent-uci /usr/games/stockfish --opponent-elo 1350
                   --tc 0:10 --mps 40 --max-moves 40)
  set_tests_properties(xboard.fischerandom.${frc}.${color} PROPERTIES
                       TIMEOUT 240 RESOURCE_LOCK xvfb LABELS "xboard")
endforeach()

# A game at the lowest strength level, set as xboard's engine settings dialog sets it
# (-firstOptions; through polyglot the UCI options): it ends legally and no search of ours
# goes deeper than the level's four plies. The engine moves at once, so the game is short.
foreach(protocol game uci)
  if(protocol STREQUAL "uci")
    set(uci --uci)
    set(options "UCI_LimitStrength=1,UCI_Elo=1350")
  else()
    set(uci "")
    set(options "Limit Strength=1,Elo=1350")
  endif()
  add_test(NAME xboard.${protocol}.lowest-level
           COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/xboard_game.py ${uci}
                   --engine ${QUANDREL_ENGINE}
                   --out ${CMAKE_BINARY_DIR}/tests/xboard/${protocol}-lowest-level
                   --engine-options "${options}" --max-depth 4
                   --tc 0:10 --mps 40 --max-moves 60)
  set_tests_properties(xboard.${protocol}.lowest-level PROPERTIES
                       TIMEOUT 300 RESOURCE_LOCK xvfb LABELS "xboard")
endforeach()

# xboard starts the engine afresh for every game and sends every option it holds again, then
# memory and cores (its Hash Size and Cores). Three games with options set as the engine
# settings dialog sets them: in every start xboard holds and sends one set of options, and the
# engine plays with them (the strength level's four plies at most, in every game).
add_test(NAME xboard.game.options-every-game
         COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/xboard_game.py
                 --engine ${QUANDREL_ENGINE}
                 --out ${CMAKE_BINARY_DIR}/tests/xboard/options-every-game
                 --games 3 --per-start --engine-options "Search=Strong,Limit Strength=1,Elo=1350"
                 --max-depth 4 --tc 0:10 --mps 40 --max-moves 30)
# xboard's own Hash Size and Cores take effect in every game while the dialog's Hash and
# Threads stay at their defaults (which xboard sends again at every start), and the dialog's
# values, once changed, outrank them in every game (the engine says what it keeps).
add_test(NAME xboard.game.hash-size
         COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/xboard_game.py
                 --engine ${QUANDREL_ENGINE}
                 --out ${CMAKE_BINARY_DIR}/tests/xboard/hash-size
                 --games 2 --per-start --xboard-args "-defaultHashSize 32 -smpCores 2" --never keeping
                 --tc 0:05 --mps 40 --max-moves 10)
add_test(NAME xboard.game.hash-option
         COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/xboard_game.py
                 --engine ${QUANDREL_ENGINE}
                 --out ${CMAKE_BINARY_DIR}/tests/xboard/hash-option
                 --games 2 --per-start --engine-options "Hash=16,Threads=2" --xboard-args "-defaultHashSize 32"
                 --every-start "^# memory 36: keeping 16 from the option$"
                 --every-start "^# cores 1: keeping 2 from the option$"
                 --tc 0:05 --mps 40 --max-moves 10)
set_tests_properties(xboard.game.options-every-game xboard.game.hash-size xboard.game.hash-option PROPERTIES
                     TIMEOUT 300 RESOURCE_LOCK xvfb LABELS "xboard")
