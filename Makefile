# Builds the three programs and the developer tools into build/bin, and runs the tests.
JOBS ?= $(shell nproc)
CMAKE_FLAGS = -DCMAKE_BUILD_TYPE=Release

FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 1

.PHONY: all native i386 windows asan tsan fuzz-build fuzz run test test-deep deps clean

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

# The libFuzzer harnesses (tests/fuzz), with clang and the address and undefined-behaviour sanitizers.
fuzz-build:
	@cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DQUANDREL_TARGET=native -DQUANDREL_SANITIZE=address,undefined -DQUANDREL_FUZZ=ON -DQUANDREL_TESTS=OFF \
	  -DQUANDREL_BIN_DIR=$(CURDIR)/build/fuzz/bin >/dev/null
	@cmake --build build/fuzz -j $(JOBS) --target fuzzers

# Fuzzes every harness for FUZZ_SECONDS (FUZZ_JOBS processes each) and keeps the new inputs
# that add coverage in tests/fuzz/corpus.
fuzz: deps fuzz-build
	python3 tests/fuzz/run_fuzz.py --bin build/fuzz/bin fuzz --seconds $(FUZZ_SECONDS) --jobs $(FUZZ_JOBS) --keep

# Starts the engine in the book folder, where it finds the shipped opening book.
run:
	@scripts/install-deps --build
	@cmake -S . -B build/native $(CMAKE_FLAGS) -DQUANDREL_TARGET=native >/dev/null
	@cmake --build build/native -j $(JOBS) --target quandrel
	@cd book && ../build/bin/quandrel

deps:
	@scripts/install-deps

test: deps
	@$(MAKE) --no-print-directory all asan tsan fuzz-build
	ctest --test-dir build/native --output-on-failure -j $(JOBS) -LE deep
	ctest --test-dir build/i386 --output-on-failure -j $(JOBS) -LE deep
	ctest --test-dir build/asan --output-on-failure -j $(JOBS) -LE deep
	ctest --test-dir build/fuzz --output-on-failure -j $(JOBS)

# The long perft runs (counts of 100 million and more).
test-deep: native
	ctest --test-dir build/native --output-on-failure -j $(JOBS) -L deep

clean:
	rm -rf build
