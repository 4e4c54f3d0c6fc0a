# The two commands of the README: `make run` and `make test`. Both first install what is
# missing, then configure and build into build/. `make bench` measures the Release build in
# build-bench/ (docs/benchmarks.md).
BUILD := build
BENCH_BUILD := build-bench
JOBS := $(shell nproc 2>/dev/null || echo 2)

.PHONY: run test build deps bench format clean

run: build
	@./$(BUILD)/postmachine

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

build: deps
	@test -f $(BUILD)/build.ninja || cmake -S . -B $(BUILD) -G Ninja
	@cmake --build $(BUILD)

deps:
	@bash scripts/deps.sh

bench:
	@bash scripts/deps.sh bench
	@test -f $(BENCH_BUILD)/build.ninja || cmake -S . -B $(BENCH_BUILD) -G Ninja \
	  -DCMAKE_BUILD_TYPE=Release -DPOSTMACHINE_BENCH=ON -DBUILD_TESTING=OFF
	@cmake --build $(BENCH_BUILD)
	@./$(BENCH_BUILD)/bench/postmachine_bench $(BENCH_BUILD)/postmachine \
	  $(BENCH_BUILD)/bench/postmachine_echo $(BENCH_BUILD)/bench/postmachine_core_bench

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(BENCH_BUILD)
