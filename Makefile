# Builds the three programs and the developer tools into build/bin, and runs the tests.
JOBS ?= $(shell nproc)
CMAKE_FLAGS = -DCMAKE_BUILD_TYPE=Release

.PHONY: all native i386 windows asan tsan run test test-deep deps clean

all: native i386 windows

native:
	@cmake -S . -B build/native $(CMAKE_FLAGS) -DQUANDREL_TARGET=native >/dev/null
	@cmake --build build/native -j $(JOBS)

i386:
	@cmake -S . -B build/i386 $(CMAKE_FLAGS) -DQUANDREL_TARGET=i386 >/dev/null
	@cmake --build build/i386 -j $(JOBS)

windows:
	@cmake -S . -B build/windows $(CMAKE_FLAGS) -DQUANDREL_TARGET=windows -DQUANDREL_TESTS=OFF \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake >/dev/null
	@cmake --build build/windows -j $(JOBS)

# The native unit tests once more, with AddressSanitizer and UndefinedBehaviorSanitizer.
asan:
	@cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUANDREL_TARGET=native \
	  -DQUANDREL_SANITIZE=address,undefined -DQUANDREL_BIN_DIR=$(CURDIR)/build/asan/bin >/dev/null
	@cmake --build build/asan -j $(JOBS)

# The engine with its input reader thread, natively, with ThreadSanitizer.
tsan:
	@cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUANDREL_TARGET=native \
	  -DQUANDREL_SANITIZE=thread -DQUANDREL_READER_THREAD=ON -DQUANDREL_TESTS=OFF \
	  -DQUANDREL_BIN_DIR=$(CURDIR)/build/tsan/bin >/dev/null
	@cmake --build build/tsan -j $(JOBS) --target quandrel

# Starts the engine in the book folder, where it finds the shipped opening book.
run:
	@scripts/install-deps --build
	@cmake -S . -B build/native $(CMAKE_FLAGS) -DQUANDREL_TARGET=native >/dev/null
	@cmake --build build/native -j $(JOBS) --target quandrel
	@cd book && ../build/bin/quandrel

deps:
	@scripts/install-deps

test: deps
	@$(MAKE) --no-print-directory all asan tsan
	ctest --test-dir build/native --output-on-failure -j $(JOBS) -LE deep
	ctest --test-dir build/i386 --output-on-failure -j $(JOBS) -LE deep
	ctest --test-dir build/asan --output-on-failure -j $(JOBS) -LE deep

# The long perft runs (counts of 100 million and more).
test-deep: native
	ctest --test-dir build/native --output-on-failure -j $(JOBS) -L deep

clean:
	rm -rf build
