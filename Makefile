# nanomex: `make demo` runs the demo, `make test` runs every test.
# Both install what they need first (see tools/deps.sh).

BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
FUZZ_RUNS ?= 200000
FUZZ_SEED ?=

# BUILD may be relative (to this folder) or absolute.
OUT := $(abspath $(BUILD))
SRC := $(CURDIR)

# The shipping hosts' builds go to $(OUT)/legacy/<host>: win64 (.mexw64),
# win32 (.mexw32) and glx (.mexglx), each with the stand-in host for that
# target in host/; glx-asan is the 32-bit Linux set with ASan and UBSan.
LEGACY = $(OUT)/legacy
LEGACY_HOSTS = win64 win32 glx
LEGACY_SETS = $(addprefix legacy-,$(LEGACY_HOSTS) glx-asan)
LEGACY_ASAN = -DCMAKE_BUILD_TYPE=Debug -DNANOMEX_SANITIZE=ON "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1"

# CMake's configure output is kept in a log and shown when it fails.
CONFIGURE = sh tools/configure.sh

DEPS_TARGETS = deps-build deps-test deps-demo deps-bench deps-fuzz deps-legacy

.PHONY: all build asan baseline test demo bench dist fuzz clean legacy test-valgrind \
        $(DEPS_TARGETS) $(LEGACY_SETS)

# One thing at a time: the installer must finish before anything is built,
# and each build step runs its own parallel build.
.NOTPARALLEL:

all: build

# Explicit rules: make never searches pattern rules for phony targets.
$(DEPS_TARGETS):
	@sh tools/deps.sh $(patsubst deps-%,%,$@)

build: deps-build
	$(CONFIGURE) $(OUT) -S . -B $(OUT) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build $(OUT) -j $(JOBS)

asan: deps-build
	$(CONFIGURE) $(OUT)/asan -S . -B $(OUT)/asan -DCMAKE_BUILD_TYPE=Debug -DNANOMEX_SANITIZE=ON \
	      -DNANOMEX_OCTAVE=OFF -DCMAKE_CXX_FLAGS=-O1
	cmake --build $(OUT)/asan -j $(JOBS)

# The same build with the AVX2 copies of the hot loops left out, so that the
# tests run the baseline paths that hosts without AVX2 take.
baseline: deps-build
	$(CONFIGURE) $(OUT)/baseline -S . -B $(OUT)/baseline -DCMAKE_BUILD_TYPE=Release \
	      -DNANOMEX_OCTAVE=OFF -DNANOMEX_AVX2_PATHS=OFF $(CMAKE_FLAGS)
	cmake --build $(OUT)/baseline -j $(JOBS)

legacy: deps-legacy $(addprefix legacy-,$(LEGACY_HOSTS))

$(LEGACY_SETS): legacy-%: deps-legacy
	$(CONFIGURE) $(LEGACY)/cmake-$* -S legacy -B $(LEGACY)/cmake-$* \
	      -DCMAKE_TOOLCHAIN_FILE=$(SRC)/legacy/toolchain-$(firstword $(subst -, ,$*)).cmake \
	      -DNANOMEX_OUT_DIR=$(LEGACY)/$* $(if $(findstring -asan,$*),$(LEGACY_ASAN))
	cmake --build $(LEGACY)/cmake-$* -j $(JOBS)

test: deps-test build asan baseline legacy legacy-glx-asan
	BUILD=$(OUT) sh tools/run-tests.sh

demo: deps-demo build
	octave-cli --no-gui --norc --quiet --no-history --eval "addpath ('$(OUT)/octave', '$(SRC)/toolbox'); nanomex_demo ('out', '$(OUT)/demo');"

bench: deps-bench
	$(CONFIGURE) $(OUT) -S . -B $(OUT) -DCMAKE_BUILD_TYPE=Release -DNANOMEX_BENCH=ON $(CMAKE_FLAGS)
	cmake --build $(OUT) -j $(JOBS)
	sh bench/run.sh $(OUT)

test-valgrind: deps-test build
	sh tools/valgrind-octave.sh $(OUT) $(VALGRIND_TESTS)

fuzz: deps-fuzz
	FUZZ_SEED=$(FUZZ_SEED) sh tools/run-fuzz.sh $(OUT) $(FUZZ_RUNS)

dist:
	sh tools/make-dist.sh $(OUT)

clean:
	rm -rf $(OUT)
