# The two set-up commands: `make run` and `make test`. Each installs what it needs first.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
BENCH_BUILD ?= build-bench
CMAKE_FLAGS ?=

.PHONY: all deps test-deps bench-deps build run install package test test-plain test-asan test-tsan test-fuzz bench fuzz clean

all: build

deps:
	scripts/install-deps

test-deps:
	scripts/install-deps test

bench-deps:
	scripts/install-deps bench

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/bin/vexor

# `make install` puts the programs, the menu entry, the icons and the manual page under PREFIX
# (DESTDIR, if set, is put in front). `make package` builds $(BUILD)/vexor_<version>_<arch>.deb.
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

package: build
	scripts/install-deps package
	cd $(BUILD) && cpack -G DEB

# The core and end-to-end tests under AddressSanitizer and UndefinedBehaviorSanitizer, the core
# tests under ThreadSanitizer, the fuzz targets (corpus replay and a short run), then the plain
# build with every test, the desktop program's included. Fails when any of them fails.
test: test-deps
	$(MAKE) --no-print-directory test-asan
	$(MAKE) --no-print-directory test-tsan
	$(MAKE) --no-print-directory test-fuzz
	$(MAKE) --no-print-directory test-plain

test-plain: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j 2

test-asan:
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVEXOR_SANITIZE=ON -DVEXOR_BUILD_UI=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j 2

test-tsan:
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXOR_SANITIZE_THREAD=ON -DVEXOR_BUILD_UI=OFF
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target vexor_core_tests
	cd $(TSAN_BUILD) && ctest --output-on-failure -j 2 -L core

test-fuzz:
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DVEXOR_FUZZ=ON -DVEXOR_BUILD_UI=OFF -DVEXOR_BUILD_TESTS=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	cd $(FUZZ_BUILD) && ctest --output-on-failure -j 2

# A longer fuzzing session (FUZZ_SECONDS per target).
FUZZ_SECONDS ?= 300
fuzz: test-deps
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DVEXOR_FUZZ=ON -DVEXOR_BUILD_UI=OFF -DVEXOR_BUILD_TESTS=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	FUZZ_SECONDS=$(FUZZ_SECONDS) tests/fuzz/run-fuzzers $(FUZZ_BUILD)/bin

bench: bench-deps
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXOR_BUILD_BENCH=ON -DVEXOR_BUILD_TESTS=OFF
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	bench/run-all $(BENCH_BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD) $(BENCH_BUILD)
