# The two commands of the README: `make run` and `make test`. Both first install what is
# missing, then configure and build into build/.
BUILD := build
JOBS := $(shell nproc 2>/dev/null || echo 2)

.PHONY: run test build deps format clean

run: build
	@./$(BUILD)/postmachine

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

build: deps
	@test -f $(BUILD)/build.ninja || cmake -S . -B $(BUILD) -G Ninja
	@cmake --build $(BUILD)

deps:
	@bash scripts/deps.sh

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD)
