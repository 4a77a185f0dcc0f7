# nanomex: `make demo` runs the demo, `make test` runs every test.
# Both install what they need first (see tools/deps.sh).

BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
FUZZ_RUNS ?= 200000

.PHONY: all build asan test demo bench dist fuzz clean deps-build deps-test deps-demo deps-bench

all: build

deps-%:
	@sh tools/deps.sh $*

build: deps-build
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

asan: deps-build
	cmake -S . -B $(BUILD)/asan -DCMAKE_BUILD_TYPE=Debug -DNANOMEX_SANITIZE=ON \
	      -DNANOMEX_OCTAVE=OFF -DCMAKE_CXX_FLAGS=-O1 >/dev/null
	cmake --build $(BUILD)/asan -j $(JOBS)

test: deps-test build asan
	BUILD=$(CURDIR)/$(BUILD) sh tools/run-tests.sh

demo: deps-demo build
	octave-cli --no-gui --norc --quiet --eval "addpath ('$(CURDIR)/$(BUILD)/octave', '$(CURDIR)/toolbox'); nanomex_demo ('out', '$(CURDIR)/$(BUILD)/demo');"

bench: deps-bench
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DNANOMEX_BENCH=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	sh bench/run.sh $(CURDIR)/$(BUILD)

fuzz: deps-fuzz
	sh tools/run-fuzz.sh $(CURDIR)/$(BUILD) $(FUZZ_RUNS)

dist:
	sh tools/make-dist.sh $(CURDIR)/$(BUILD)

clean:
	rm -rf $(BUILD)
