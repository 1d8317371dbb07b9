# The Linux programs are built with Debian's clang++, whose profile-guided builds are the
# fastest measured (doc/speed.md).
set(CMAKE_CXX_COMPILER clang++)
