# The user's entry: make (build), make test, make demo, make bench.
BUILD ?= build
SANITIZE ?= OFF
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS = -DQUARN_SANITIZE=$(SANITIZE)

.PHONY: all build deps configure test demo bench fuzz fuzz-merge clean

all: build

deps:
	@sh tools/install-deps

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

demo: build
	@sh examples/run-demo $(BUILD)

bench: build
	@sh bench/run $(BUILD)

# Fuzzing with libFuzzer (clang) in its own build folder, for FUZZ_SECONDS.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
fuzz:
	@sh tools/fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS)

fuzz-merge:
	@sh tools/fuzz $(FUZZ_BUILD) merge

clean:
	rm -rf $(BUILD)
