# The two commands of the README: `make play` and `make test`. Both install what is missing first.
# `make web` builds the browser page into build/web/, `make web-dist` makes it ready for a static
# host in build/web-dist/ (precompressed copies beside each file) and `make web-serve` serves that.
SHELL := /bin/bash
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
RELEASE_DIR := build/release
TEST_DIR := build/test
WEB_DIR := build/web
WEB_BUILD_DIR := build/web-cmake
WEB_DIST_DIR := build/web-dist
WEB_PORT ?= 8000
# 0.0.0.0 (or this machine's address) serves the local network, for a phone on the same Wi-Fi.
HOST ?= 127.0.0.1

FUZZ_DIR := build/fuzz
FUZZ_SECONDS ?= 60

.PHONY: bootstrap play build test check format-check bench clean web web-dist web-serve web-test \
  install uninstall package fuzz screenshots

bootstrap:
	@bash scripts/bootstrap.sh

build: bootstrap
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DQARM_TESTS=OFF -DQARM_BENCH=ON
	cmake --build $(RELEASE_DIR) -j $(JOBS)

play: build
	cd $(RELEASE_DIR)/bin && ./qarmandis

# Tests run under AddressSanitizer and UBSan.
test: bootstrap
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DQARM_SANITIZE=ON -DQARM_TESTS=ON
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS)

# The gates beside the tests (scripts/check.sh): src/ warning-free under GCC's -Wshadow
# -Wconversion -Werror, clang-tidy's findings on src/, the threads' suites under ThreadSanitizer.
check:
	@bash scripts/bootstrap.sh --check
	JOBS=$(JOBS) bash scripts/check.sh

# Whether the C++ is laid out as .clang-format says (scripts/check-format.sh --fix lays it out).
format-check:
	bash scripts/check-format.sh

# The save and settings files fuzzed for FUZZ_SECONDS (clang, libFuzzer, ASan and UBSan). It starts
# from the committed seeds in fuzz/corpus and keeps what it finds in build/fuzz/corpus; a fault
# leaves its input in build/fuzz/ and stops with an error.
fuzz:
	@bash scripts/bootstrap.sh --fuzz
	cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DQARM_FUZZ=ON -DQARM_SANITIZE=ON -DQARM_TESTS=OFF
	cmake --build $(FUZZ_DIR) --target qarmandis_fuzz -j $(JOBS)
	mkdir -p $(FUZZ_DIR)/corpus
	cd $(FUZZ_DIR) && ./bin/qarmandis_fuzz -max_total_time=$(FUZZ_SECONDS) -max_len=32768 \
	  -print_final_stats=1 corpus $(CURDIR)/fuzz/corpus

bench: build
	cd $(RELEASE_DIR)/bin && ./qarmandis_bench

# The README's screenshots in docs/screenshots/, drawn by the release build's headless driver.
screenshots: build
	bash scripts/screenshots.sh

# The installed game: under PREFIX (DESTDIR for a staging folder), removed again by uninstall
# (the driver's component too);
# package builds the Debian package build/release/qarmandis_<version>_<arch>.deb.
PREFIX ?= /usr/local
install: build
	cmake --install $(RELEASE_DIR) --prefix $(PREFIX)

uninstall:
	cmake --build $(RELEASE_DIR) --target uninstall

package: build
	cd $(RELEASE_DIR) && cpack -G DEB

# The browser build: emscripten and the web libraries (built once into a cached prefix), and the
# sounds from a sfxgen built for this machine.
web: bootstrap
	@bash scripts/web/bootstrap.sh
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DQARM_TESTS=OFF -DQARM_BENCH=ON
	cmake --build $(RELEASE_DIR) --target sfxgen -j $(JOBS)
	set -eo pipefail; \
	prefix=$$(bash scripts/web/build-deps.sh | tail -n 1); \
	source scripts/web/common.sh; \
	emcmake cmake -S . -B $(WEB_BUILD_DIR) -DCMAKE_BUILD_TYPE=Release \
	  -DQARM_WEB_PREFIX="$$prefix" -DQARM_HOST_SFXGEN="$(CURDIR)/$(RELEASE_DIR)/bin/sfxgen" \
	  -DQARM_WEB_OUT="$(CURDIR)/$(WEB_DIR)" -DCMAKE_CROSSCOMPILING_EMULATOR="$$WEB_NODE_EMULATOR"; \
	cmake --build $(WEB_BUILD_DIR) -j $(JOBS)

# The page for a static host: build/web/ with a .br and a .gz beside each file.
web-dist: web
	bash scripts/web/dist.sh $(WEB_DIR) $(WEB_DIST_DIR)

# The browser build played in headless Chromium with touch emulation, served as web-serve serves
# it; prints "N passed, N failed".
web-test: web-dist
	set -eo pipefail; \
	env=$$(bash scripts/web/bootstrap.sh --browser | tail -n 2); \
	export $$env; \
	node tools/web-test/web_test.mjs --dir $(WEB_DIST_DIR) --out build/test/test-artifacts

# Serves the last `make web` build (brought into build/web-dist/ first) with its precompressed
# copies; HOST=0.0.0.0 for the local network.
web-serve:
	@test -f $(WEB_DIR)/index.html || { echo "web-serve: no $(WEB_DIR)/index.html; run make web first" >&2; exit 1; }
	@bash scripts/web/dist.sh $(WEB_DIR) $(WEB_DIST_DIR)
	@echo "Ctrl-C stops it"
	python3 scripts/web/serve.py --dir $(WEB_DIST_DIR) --host $(HOST) --port $(WEB_PORT)

clean:
	rm -rf build
