# The engine as users install it: `make install` into a temporary DESTDIR (two layouts) and
# `make uninstall`, `make deb` unpacked with dpkg-deb, `make EXE=` as testers' workers call
# it (also with SEARCH=strong), the installed engine in a game inside xboard and the package's
# plugins in xboard's list. The checks are in install_test.py; every file goes to temporary
# folders. They run make in the source tree, which installs the
# programs of build/bin: the native tree's (and the i386 tree's quandrel32).
if(NOT QUANDREL_PROGRAMS STREQUAL "quandrel")
  return()
endif()
foreach(what install deb exe exe-strong)
  add_test(NAME install.${what} COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/install_test.py ${what})
  set_tests_properties(install.${what} PROPERTIES LABELS "install" TIMEOUT 900)
endforeach()
# install moves build/bin/quandrel-tools aside for a while (make install must build it), so no
# other test of this tree may run then.
set_tests_properties(install.install PROPERTIES RUN_SERIAL TRUE)
add_test(NAME install.xboard COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/install_test.py xboard)
set_tests_properties(install.xboard PROPERTIES LABELS "install;xboard" TIMEOUT 900 RESOURCE_LOCK xvfb)
# The package's two plugins in xboard's own list of engines.
add_test(NAME install.plugins COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/install_test.py plugins)
set_tests_properties(install.plugins PROPERTIES LABELS "install;xboard" TIMEOUT 600 RESOURCE_LOCK xvfb)
