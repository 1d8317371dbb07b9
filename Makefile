# Builds the three programs and the developer tools into build/bin, and runs the tests.
JOBS ?= $(shell nproc)
CMAKE_FLAGS = -DCMAKE_BUILD_TYPE=Release

FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 1

.PHONY: all native i386 windows asan tsan fuzz-build fuzz run check test test-deep deps clean install uninstall deb exe

# `make EXE=path/name [CXX=compiler] [SEARCH=strong]` (as distributed testers call it) builds
# only the native engine, with that compiler, to that path.
ifdef EXE
.DEFAULT_GOAL := exe
endif

all: native i386 windows

# The Release programs are profile-guided: an instrumented build in build/pgo/TARGET runs the
# benchmark and perft (scripts/pgo-train), again whenever a file that target is built from
# changes (not for a change of the tests). The Linux programs are built with clang++, the
# Windows ones with mingw-w64's g++ (trained under wine).
ENGINE_INPUTS := $(shell find src -type f) CMakeLists.txt cmake/target.cmake scripts/pgo-train
LINUX_PGO_INPUTS := $(ENGINE_INPUTS) cmake/clang.cmake
WINDOWS_PGO_INPUTS := $(ENGINE_INPUTS) cmake/mingw-w64.cmake
LINUX_FLAGS = $(CMAKE_FLAGS) --no-warn-unused-cli -DCMAKE_TOOLCHAIN_FILE=cmake/clang.cmake
WINDOWS_FLAGS = $(CMAKE_FLAGS) --no-warn-unused-cli -DQUANDREL_TARGET=windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
PGO_TRAIN_FLAGS = -DQUANDREL_TESTS=OFF -DQUANDREL_PGO_GENERATE=$(CURDIR)/build/pgo/$(1)-raw \
  -DQUANDREL_BIN_DIR=$(CURDIR)/build/pgo/$(1)/bin
RUN_PROGRAM = python3 $(CURDIR)/tests/common/programs.py
WINE_TRAIN = env QUANDREL_WINEPREFIX=$(CURDIR)/build/pgo/wineprefix $(RUN_PROGRAM) run
# The builds other than x86-64 compare their searches with this engine of the native tree.
REFERENCE_ENGINE = -DQUANDREL_REFERENCE_ENGINE=$(CURDIR)/build/bin/quandrel

native: build/pgo/native.profdata
	@cmake -S . -B build/native $(LINUX_FLAGS) -DQUANDREL_TARGET=native -DQUANDREL_PGO_USE=$(CURDIR)/$< >/dev/null
	@cmake --build build/native -j $(JOBS)

i386: build/pgo/i386.profdata
	@cmake -S . -B build/i386 $(LINUX_FLAGS) -DQUANDREL_TARGET=i386 -DQUANDREL_PGO_USE=$(CURDIR)/$< \
	  $(REFERENCE_ENGINE) >/dev/null
	@cmake --build build/i386 -j $(JOBS)

windows: build/pgo/windows-raw/trained
	@cmake -S . -B build/windows $(WINDOWS_FLAGS) -DQUANDREL_PGO_USE=$(CURDIR)/build/pgo/windows-raw \
	  -DQUANDREL_TESTS=ON $(REFERENCE_ENGINE) >/dev/null
	@cmake --build build/windows -j $(JOBS)

build/pgo/native.profdata build/pgo/i386.profdata: build/pgo/%.profdata: $(LINUX_PGO_INPUTS)
	@cmake -S . -B build/pgo/$* $(LINUX_FLAGS) -DQUANDREL_TARGET=$* $(call PGO_TRAIN_FLAGS,$*) >/dev/null
	@cmake --build build/pgo/$* -j $(JOBS) --target quandrel-tools
	@scripts/pgo-train build/pgo/$*/bin/$(if $(filter i386,$*),quandrel-tools32,quandrel-tools) build/pgo/$*-raw $@

# The training runs from /: wine's current drive is then the Unix root, where the profile's
# absolute paths lead.
build/pgo/windows-raw/trained: $(WINDOWS_PGO_INPUTS)
	@cmake -S . -B build/pgo/windows $(WINDOWS_FLAGS) $(call PGO_TRAIN_FLAGS,windows) >/dev/null
	@cmake --build build/pgo/windows -j $(JOBS) --target quandrel-tools
	@$(RUN_PROGRAM) init-wine $(CURDIR)/build/pgo/wineprefix
	@cd / && $(CURDIR)/scripts/pgo-train "$(WINE_TRAIN) $(CURDIR)/build/pgo/windows/bin/quandrel-tools-win.exe" \
	  $(CURDIR)/build/pgo/windows-raw

# The native unit tests once more, with AddressSanitizer and UndefinedBehaviorSanitizer.
asan:
	@cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUANDREL_TARGET=native \
	  -DQUANDREL_SANITIZE=address,undefined -DQUANDREL_BIN_DIR=$(CURDIR)/build/asan/bin >/dev/null
	@cmake --build build/asan -j $(JOBS)

# The engine with its input reader thread, natively, with ThreadSanitizer; its tests are the
# protocol transcripts about line input and the thread stress test.
tsan:
	@cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUANDREL_TARGET=native \
	  -DQUANDREL_SANITIZE=thread -DQUANDREL_READER_THREAD=ON -DQUANDREL_TESTS=ON $(REFERENCE_ENGINE) \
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
	@$(MAKE) --no-print-directory build/pgo/native.profdata
	@cmake -S . -B build/native $(LINUX_FLAGS) -DQUANDREL_TARGET=native \
	  -DQUANDREL_PGO_USE=$(CURDIR)/build/pgo/native.profdata >/dev/null
	@cmake --build build/native -j $(JOBS) --target quandrel
	@cd book && ../build/bin/quandrel

deps:
	@scripts/install-deps

# The fast tier, for every change: a plain native build of its own (no profile, no other
# target), its unit tests, the native protocol transcripts and a perft count; no xboard, no wine.
CHECK_LABELS = ^unit$$|^protocol$$|^smoke$$|^runner$$
check:
	@scripts/install-deps --check
	@cmake -S . -B build/check $(CMAKE_FLAGS) -DQUANDREL_TARGET=native -DQUANDREL_BIN_DIR=$(CURDIR)/build/check/bin >/dev/null
	@cmake --build build/check -j $(JOBS)
	@ctest --test-dir build/check -j $(JOBS) --output-on-failure -L '$(CHECK_LABELS)' -LE 'stress|wine'

# Every suite, each run whatever the others gave; one summary of all failures at the end.
SUITES = native=build/native i386=build/i386 windows=build/windows asan=build/asan tsan=build/tsan fuzz=build/fuzz
test: deps
	@$(MAKE) --no-print-directory all asan tsan fuzz-build
	@scripts/run-suites --jobs $(JOBS) --parallel 2 $(SUITES) -- -LE deep

# The long perft runs (counts of 100 million and more).
test-deep: native
	ctest --test-dir build/native --output-on-failure -j $(JOBS) -L deep

clean:
	rm -rf build

# The native engine alone, built with $(CXX) in a build folder of its own, copied to $(EXE).
# SEARCH=strong makes the strong search its default (and so its bench's), for testers of
# that mode; the engine is otherwise the same.
SEARCH ?= classic
EXE_BUILD ?= build/exe-$(notdir $(CXX))$(if $(filter strong,$(SEARCH)),-strong)
exe:
	@test -n "$(EXE)" || { echo "make exe: give the program's path as EXE=path/name" >&2; exit 2; }
	@cmake -S . -B $(EXE_BUILD) $(CMAKE_FLAGS) -DQUANDREL_TARGET=native -DQUANDREL_TESTS=OFF \
	  -DQUANDREL_SEARCH=$(SEARCH) -DCMAKE_CXX_COMPILER=$(CXX) -DQUANDREL_BIN_DIR=$(abspath $(EXE_BUILD))/bin >/dev/null
	@cmake --build $(EXE_BUILD) -j $(JOBS) --target quandrel
	@cp $(EXE_BUILD)/bin/quandrel $(EXE)

# Installing: the programs into BINDIR, the opening book where the installed engine looks for
# it (../share/quandrel beside BINDIR), the man page and xboard's engine plugins.
PREFIX ?= /usr/local
BINDIR ?= $(PREFIX)/bin
BOOKDIR ?= $(PREFIX)/share/quandrel
MANDIR ?= $(PREFIX)/share/man/man6
PLUGINDIR ?= $(PREFIX)/share/games/plugins/xboard
INSTALLED_PROGRAMS = quandrel quandrel32 quandrel-tools
# xboard's engine plugins (scripts/write-plugin): the classic and the strong search.
PLUGINS = quandrel.eng quandrel-strong.eng

# The programs of the last build: make builds whichever is missing (make run builds the engine
# alone), so that install has everything before it copies anything.
build/bin/quandrel build/bin/quandrel-tools:
	@$(MAKE) --no-print-directory native

# The folders that install creates are listed in INSTALLED_FOLDERS (the deepest first) for
# uninstall, which removes those of them that are empty then; folders that were there before
# stay.
INSTALL_DIRS = $(BINDIR) $(BOOKDIR) $(MANDIR) $(PLUGINDIR)
INSTALLED_FOLDERS = $(BOOKDIR)/installed-folders

install: build/bin/quandrel build/bin/quandrel-tools
	@for d in $(INSTALL_DIRS); do \
	  while [ "$$d" != / ] && [ "$$d" != . ] && [ ! -d "$(DESTDIR)$$d" ]; do echo "$$d"; d=$$(dirname "$$d"); done; \
	done > build/installed-folders.new; \
	cat build/installed-folders.new $(wildcard $(DESTDIR)$(INSTALLED_FOLDERS)) | sort -ru > build/installed-folders; \
	rm -f build/installed-folders.new
	install -d $(DESTDIR)$(BINDIR) $(DESTDIR)$(BOOKDIR) $(DESTDIR)$(MANDIR) $(DESTDIR)$(PLUGINDIR)
	install -m 755 build/bin/quandrel build/bin/quandrel-tools $(DESTDIR)$(BINDIR)/
	if [ -x build/bin/quandrel32 ]; then install -m 755 build/bin/quandrel32 $(DESTDIR)$(BINDIR)/; fi
	install -m 644 book/quabook.pgn $(DESTDIR)$(BOOKDIR)/quabook.pgn
	install -m 644 doc/quandrel.6 $(DESTDIR)$(MANDIR)/quandrel.6
	scripts/write-plugin "$(BINDIR)/quandrel" $(DESTDIR)$(PLUGINDIR)
	install -m 644 build/installed-folders $(DESTDIR)$(INSTALLED_FOLDERS)

uninstall:
	@folders=$$(cat $(DESTDIR)$(INSTALLED_FOLDERS) 2>/dev/null); \
	rm -f $(addprefix $(DESTDIR)$(BINDIR)/,$(INSTALLED_PROGRAMS)) $(DESTDIR)$(BOOKDIR)/quabook.pgn \
	  $(DESTDIR)$(MANDIR)/quandrel.6 $(addprefix $(DESTDIR)$(PLUGINDIR)/,$(PLUGINS)) \
	  $(DESTDIR)$(INSTALLED_FOLDERS); \
	rmdir $(DESTDIR)$(BOOKDIR) 2>/dev/null; \
	for d in $$folders; do rmdir "$(DESTDIR)$$d" 2>/dev/null; done; true

# The Debian package quandrel_<version>_amd64.deb, into DEB_DIR.
DEB_DIR ?= build
deb: build/bin/quandrel
	@mkdir -p $(DEB_DIR)
	@scripts/make-deb build/bin/quandrel $(DEB_DIR)
