# The two commands of the README: `make play` and `make test`. Both install what is missing first.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
RELEASE_DIR := build/release
TEST_DIR := build/test

.PHONY: bootstrap play build test bench clean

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

bench: build
	cd $(RELEASE_DIR)/bin && ./qarmandis_bench

clean:
	rm -rf build
