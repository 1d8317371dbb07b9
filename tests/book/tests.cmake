# The opening book seen from outside: the engine started in a directory holding a small
# quabook.pgn (or none), driven through its pipes. The Windows build runs under wine with
# a private prefix in the build tree; the cases and their expectations per build are in
# book_blackbox.py.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(BOOK_TEST_SCRIPT ${CMAKE_SOURCE_DIR}/tests/book/book_blackbox.py)

add_test(NAME book.blackbox.linux
         COMMAND ${Python3_EXECUTABLE} ${BOOK_TEST_SCRIPT} --engine ${QUANDREL_BIN_DIR}/quandrel)
add_test(NAME book.blackbox.windows
         COMMAND ${Python3_EXECUTABLE} ${BOOK_TEST_SCRIPT} --engine ${QUANDREL_BIN_DIR}/quandrel-win.exe
                 --wineprefix ${CMAKE_BINARY_DIR}/book-wine)
set_tests_properties(book.blackbox.linux PROPERTIES LABELS "book;blackbox" TIMEOUT 300)
set_tests_properties(book.blackbox.windows PROPERTIES LABELS "book;blackbox;windows" TIMEOUT 600)
