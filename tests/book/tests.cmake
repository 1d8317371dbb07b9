# The opening book seen from outside: the engine started in a directory holding a small
# quabook.pgn (or none), driven through its pipes. The cases and their expectations per
# build are in book_blackbox.py.
if(QUANDREL_PROGRAMS STREQUAL "quandrel" OR QUANDREL_PROGRAMS STREQUAL "win")
  set(name linux)
  if(QUANDREL_PROGRAMS STREQUAL "win")
    set(name windows)
  endif()
  add_test(NAME book.blackbox.${name}
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/book_blackbox.py --engine ${QUANDREL_ENGINE})
  set_tests_properties(book.blackbox.${name} PROPERTIES LABELS "book;blackbox" TIMEOUT 600)
  quandrel_blackbox_tests(book.blackbox.${name})
endif()

# Polyglot books made by Debian's polyglot program: the moves played match the entries,
# the weights hold over many draws and a damaged book is told once and skipped.
if(QUANDREL_PROGRAMS STREQUAL "quandrel" OR QUANDREL_PROGRAMS STREQUAL "win")
  set(name linux)
  if(QUANDREL_PROGRAMS STREQUAL "win")
    set(name windows)
  endif()
  add_test(NAME book.polyglot.${name}
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/polyglot_blackbox.py --engine ${QUANDREL_ENGINE})
  set_tests_properties(book.polyglot.${name} PROPERTIES LABELS "book;blackbox" TIMEOUT 900 SKIP_RETURN_CODE 77)
  quandrel_blackbox_tests(book.polyglot.${name})
endif()
