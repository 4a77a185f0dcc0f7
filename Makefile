# nanomex: `make demo` runs the demo, `make test` runs every test.
# Both install what they need first (see tools/deps.sh).

BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
FUZZ_RUNS ?= 200000

# The shipping hosts' builds go to $(BUILD)/legacy/<host>: win64 (.mexw64),
# win32 (.mexw32) and glx (.mexglx), each with the stand-in host for that
# target in host/; glx-asan is the 32-bit Linux set with ASan and UBSan.
LEGACY = $(abspath $(BUILD))/legacy
LEGACY_HOSTS = win64 win32 glx
LEGACY_SETS = $(addprefix legacy-,$(LEGACY_HOSTS) glx-asan)
LEGACY_ASAN = -DCMAKE_BUILD_TYPE=Debug -DNANOMEX_SANITIZE=ON "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1"

.PHONY: all build asan test demo bench dist fuzz clean deps-build deps-test deps-demo \
        deps-bench deps-fuzz deps-legacy legacy test-valgrind $(LEGACY_SETS)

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

legacy: $(addprefix legacy-,$(LEGACY_HOSTS))

$(LEGACY_SETS): legacy-%: deps-legacy
	cmake -S legacy -B $(LEGACY)/cmake-$* \
	      -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/legacy/toolchain-$(firstword $(subst -, ,$*)).cmake \
	      -DNANOMEX_OUT_DIR=$(LEGACY)/$* $(if $(findstring -asan,$*),$(LEGACY_ASAN)) >/dev/null
	cmake --build $(LEGACY)/cmake-$* -j $(JOBS)

test: deps-test build asan legacy legacy-glx-asan
	BUILD=$(CURDIR)/$(BUILD) sh tools/run-tests.sh

demo: deps-demo build
	octave-cli --no-gui --norc --quiet --eval "addpath ('$(CURDIR)/$(BUILD)/octave', '$(CURDIR)/toolbox'); nanomex_demo ('out', '$(CURDIR)/$(BUILD)/demo');"

bench: deps-bench
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DNANOMEX_BENCH=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	sh bench/run.sh $(CURDIR)/$(BUILD)

test-valgrind: deps-test build
	sh tools/valgrind-octave.sh $(CURDIR)/$(BUILD) $(VALGRIND_TESTS)

fuzz: deps-fuzz
	sh tools/run-fuzz.sh $(CURDIR)/$(BUILD) $(FUZZ_RUNS)

dist:
	sh tools/make-dist.sh $(CURDIR)/$(BUILD)

clean:
	rm -rf $(BUILD)
