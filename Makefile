# Korvel Depot One — quick start: `make run` and `make test`.
JOBS ?= $(shell nproc)
BUILD_DIR ?= build
RELEASE_DIR ?= build-release

.PHONY: deps build release run test test-cpp test-ui bench clean

deps:
	@bash scripts/install-deps.sh

# The test build: warnings are errors, sanitizers on; it also holds the test
# tools build/depotone-driver and build/depotone-testhost.
build: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Debug -DDEPOTONE_WERROR=ON -DDEPOTONE_SANITIZE=ON >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)

release: deps
	@cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDEPOTONE_TESTS=OFF >/dev/null
	@cmake --build $(RELEASE_DIR) -j $(JOBS) --target depotone

run: release
	@bash scripts/run-app.sh $(RELEASE_DIR)/depotone

test: build
	@bash scripts/run-tests.sh $(BUILD_DIR)

# Builds the benchmarks in build-bench and runs them (scripts/run-benches.sh);
# BENCH_MOVEMENTS=100000 or 1000000 runs only the figures on that file.
bench: deps
	@cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DDEPOTONE_TESTS=OFF -DDEPOTONE_BENCH=ON >/dev/null
	@cmake --build build-bench -j $(JOBS)
	@bash scripts/run-benches.sh build-bench $(BENCH_MOVEMENTS)

clean:
	rm -rf $(BUILD_DIR) $(RELEASE_DIR) build-bench
