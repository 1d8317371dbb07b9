# The opening book seen from outside, in every build's engine: the engine started in a
# directory holding a small quabook.pgn (or none), driven through its pipes (book_blackbox.py;
# the cases and their expectations per build are there), and Polyglot books made by Debian's
# polyglot program (polyglot_blackbox.py: the moves played match the entries, the weights hold
# over many draws, the book is read once a game and a damaged book is told once and skipped).
if(QUANDREL_PROGRAMS STREQUAL "quandrel")
  set(name linux)
elseif(QUANDREL_PROGRAMS STREQUAL "quandrel32")
  set(name i386)
elseif(QUANDREL_PROGRAMS STREQUAL "win")
  set(name windows)
else()
  return()
endif()
set(book_script_blackbox book_blackbox.py)
set(book_script_polyglot polyglot_blackbox.py)
foreach(kind blackbox polyglot)
  set(test book.${kind}.${name})
  add_test(NAME ${test} COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/${book_script_${kind}} --engine
                                ${QUANDREL_ENGINE})
  # Status 77: polyglot is not installed.
  set_tests_properties(${test} PROPERTIES LABELS "book;blackbox" TIMEOUT 900 SKIP_RETURN_CODE 77)
  quandrel_blackbox_tests(${test})
endforeach()
