# The user's entry: make (build), make test, make demo, make bench.
BUILD ?= build
SANITIZE ?= OFF
# The tests are built only for `make test` (they take far longer to build
# than the programs).
TESTS ?= OFF
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS = -DQUARN_SANITIZE=$(SANITIZE) -DQUARN_TESTS=$(TESTS)

.PHONY: all build deps configure test demo bench arith-diff corpus fuzz fuzz-merge clean \
        install install-files uninstall

all: build

deps:
	@sh tools/install-deps

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: TESTS = ON
test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

demo: build
	@sh examples/run-demo $(BUILD)

bench: build
	@sh bench/run $(BUILD)

# The differential test of the arithmetic at length (make test runs a short
# fixed-seed round): ARITH_PROGRAMS programs of 40 random expressions each,
# folded and computed, in six configurations.
ARITH_SEED ?= 1000
ARITH_PROGRAMS ?= 500
arith-diff: TESTS = ON
arith-diff: configure
	@cmake --build $(BUILD) -j $(JOBS) --target arith_diff
	@$(BUILD)/arith_diff --seed $(ARITH_SEED) --programs $(ARITH_PROGRAMS)

# The execution corpus of real programs (outside the project, beside it in
# ../shared/exec-corpus), in the small, large, auto and opt configurations;
# nothing to do when it is not there.
CORPUS ?= ../shared/exec-corpus
corpus: build
	@sh tools/corpus "$(CORPUS)" "$(BUILD)" $(JOBS)

# Fuzzing with libFuzzer (clang) in its own build folder, for FUZZ_SECONDS.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
fuzz:
	@sh tools/fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS)

fuzz-merge:
	@sh tools/fuzz $(FUZZ_BUILD) merge

# Installation of quarnc, qxlink, qxrun, qxobjdump and their manual pages
# under PREFIX; install-files installs an existing build without building.
PREFIX ?= /usr/local
INSTALLED = bin/quarnc bin/qxlink bin/qxrun bin/qxobjdump \
            share/man/man1/quarnc.1 share/man/man1/qxlink.1 share/man/man1/qxrun.1 share/man/man1/qxobjdump.1
install: build
	@$(MAKE) --no-print-directory install-files

install-files:
	@cmake --install $(BUILD) --prefix "$(PREFIX)"

uninstall:
	@for f in $(INSTALLED); do rm -f "$(PREFIX)/$$f" && echo "-- Removed: $(PREFIX)/$$f"; done

clean:
	rm -rf $(BUILD)
