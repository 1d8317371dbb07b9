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
