# The two commands of the README: `make run` and `make test`. Both first install what is
# missing, then configure and build: the terminal program into build/, the sanitizer build
# into build-san/, the page into build-web/. `make bench` measures the Release build in
# build-bench/ and the page of build-web/ (docs/benchmarks.md).
BUILD := build
SAN_BUILD := build-san
WEB_BUILD := build-web
BENCH_BUILD := build-bench
RELEASE_BUILD := build-release
CLANG_RELEASE_BUILD := build-release-clang
INSTALL_BUILD := build-install
DEB_BUILD := build-deb
PREFIX ?= /usr/local
# Warnings stop every build configured here; a bare cmake, make install and make deb go on.
WERROR := -DPOSTMACHINE_WERROR=ON
JOBS := $(shell nproc 2>/dev/null || echo 2)
FUZZ_TIME ?= 300
KEY_FUZZ_TIME ?= 20
CATALOGUE_FUZZ_TIME ?= 20
FUZZ_WORK := $(SAN_BUILD)/fuzz-work
SOAK_KEYS ?= 100000

.PHONY: run test build sanitize release fuzz soak web screens bench deps format clean install \
  uninstall deb

run: build
	@./$(BUILD)/postmachine

# The builds, the sanitizer build's tests and a minute of fuzzing first; the ordinary tests,
# the browser tests, then the Debian package built and tried. Each stage says how long it
# took, and a summary of them all ends a run that passed.
STAGES_LOG := $(BUILD)/make-test-stages.log
STAGE := STAGE_LOG=$(CURDIR)/$(STAGES_LOG) bash scripts/stage.sh
SUBMAKE := $(MAKE) --no-print-directory
test:
	@mkdir -p $(BUILD) && rm -f $(STAGES_LOG)
	@$(STAGE) deps $(SUBMAKE) deps
	@$(STAGE) build $(SUBMAKE) build
	@$(STAGE) sanitize $(SUBMAKE) sanitize
	@$(STAGE) release $(SUBMAKE) release
	@$(STAGE) web $(SUBMAKE) web
	@$(STAGE) fuzz $(SUBMAKE) fuzz FUZZ_TIME=60
	@$(STAGE) ctest-$(SAN_BUILD) \
	  ctest --test-dir $(SAN_BUILD) --output-on-failure -j $(JOBS) -E 'e2e|compile_fail'
	@$(STAGE) ctest-$(BUILD) ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	@$(STAGE) ctest-$(WEB_BUILD) ctest --test-dir $(WEB_BUILD) --output-on-failure -j $(JOBS)
	@$(STAGE) deb $(SUBMAKE) deb
	@$(STAGE) package-test bash tests/package/deb_test.sh $(DEB_BUILD)
	@$(STAGE) --summary

build: deps
	@test -f $(BUILD)/build.ninja || cmake -S . -B $(BUILD) -G Ninja $(WERROR)
	@cmake --build $(BUILD)

# The Release configuration, tests included, with g++ and with clang: optimisers warn of
# what the other builds never see.
release: deps
	@test -f $(RELEASE_BUILD)/build.ninja || cmake -S . -B $(RELEASE_BUILD) -G Ninja $(WERROR) \
	  -DCMAKE_BUILD_TYPE=Release
	@cmake --build $(RELEASE_BUILD)
	@test -f $(CLANG_RELEASE_BUILD)/build.ninja || CXX=clang++ cmake -S . \
	  -B $(CLANG_RELEASE_BUILD) -G Ninja $(WERROR) -DCMAKE_BUILD_TYPE=Release
	@cmake --build $(CLANG_RELEASE_BUILD)

# Everything built with clang under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: deps
	@test -f $(SAN_BUILD)/build.ninja || CXX=clang++ cmake -S . -B $(SAN_BUILD) -G Ninja \
	  $(WERROR) -DPOSTMACHINE_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
	@cmake --build $(SAN_BUILD)

# `make fuzz FUZZ_TIME=seconds KEY_FUZZ_TIME=seconds CATALOGUE_FUZZ_TIME=seconds`: the whole
# program under key streams, the key decoder under raw terminal bytes, then the catalogue
# parser under arbitrary files (starting from the example catalogues too). New inputs stay in
# $(FUZZ_WORK); a crash-* file found there belongs in tests/fuzz/regressions/ (or
# tests/fuzz/key_regressions/, tests/fuzz/catalogue_regressions/).
fuzz: sanitize
	@rm -rf $(FUZZ_WORK) && mkdir -p $(FUZZ_WORK)/new $(FUZZ_WORK)/key_new $(FUZZ_WORK)/catalogue_new
	@echo "fuzzing the program for $(FUZZ_TIME) s"
	@cd $(FUZZ_WORK) && ../program_fuzzer -max_total_time=$(FUZZ_TIME) -max_len=4096 \
	  -print_final_stats=1 new $(CURDIR)/tests/fuzz/corpus $(CURDIR)/tests/fuzz/regressions \
	  > log 2>&1 || { tail -n 60 log; exit 1; }
	@grep -E 'DONE|^stat::(number_of_executed_units|average_exec_per_sec|new_units_added)' \
	  $(FUZZ_WORK)/log
	@echo "fuzzing the key decoder for $(KEY_FUZZ_TIME) s"
	@cd $(FUZZ_WORK) && ../key_decoder_fuzzer -max_total_time=$(KEY_FUZZ_TIME) -max_len=1024 \
	  -dict=$(CURDIR)/tests/fuzz/key.dict -print_final_stats=1 key_new $(CURDIR)/tests/fuzz/key_corpus \
	  $(CURDIR)/tests/fuzz/key_regressions > key_log 2>&1 || { tail -n 60 key_log; exit 1; }
	@grep -E 'DONE|^stat::(number_of_executed_units|average_exec_per_sec|new_units_added)' \
	  $(FUZZ_WORK)/key_log
	@echo "fuzzing the catalogue parser for $(CATALOGUE_FUZZ_TIME) s"
	@cd $(FUZZ_WORK) && ../catalogue_fuzzer -max_total_time=$(CATALOGUE_FUZZ_TIME) \
	  -max_len=32768 -dict=$(CURDIR)/tests/fuzz/catalogue.dict -print_final_stats=1 \
	  catalogue_new $(CURDIR)/tests/fuzz/catalogue_corpus $(CURDIR)/tests/fuzz/catalogue_regressions \
	  $(CURDIR)/examples > catalogue_log 2>&1 || { tail -n 60 catalogue_log; exit 1; }
	@grep -E 'DONE|^stat::(number_of_executed_units|average_exec_per_sec|new_units_added)' \
	  $(FUZZ_WORK)/catalogue_log

# A random key storm on the real program in tmux; not part of the tests.
soak: build
	bash tests/soak/soak.sh $(BUILD)/postmachine $(SOAK_KEYS)

# Debian's emscripten finds the Node.js modules it runs only through NODE_PATH.
web: export NODE_PATH := /usr/share/nodejs
web: deps
	@test -f $(WEB_BUILD)/build.ninja || \
	  emcmake cmake -S . -B $(WEB_BUILD) -G Ninja $(WERROR) -DCMAKE_BUILD_TYPE=Release
	@cmake --build $(WEB_BUILD)

# The README's pictures of the main screens, taken anew by the browser tests.
screens: web
	POSTMACHINE_SCREENS_DIR=$(CURDIR)/docs/screens ctest --test-dir $(WEB_BUILD) -j $(JOBS)

deps:
	@bash scripts/deps.sh

bench:
	@bash scripts/deps.sh bench
	@test -f $(BENCH_BUILD)/build.ninja || cmake -S . -B $(BENCH_BUILD) -G Ninja $(WERROR) \
	  -DCMAKE_BUILD_TYPE=Release -DPOSTMACHINE_BENCH=ON -DBUILD_TESTING=OFF
	@cmake --build $(BENCH_BUILD)
	@./$(BENCH_BUILD)/bench/postmachine_bench $(BENCH_BUILD)/postmachine \
	  $(BENCH_BUILD)/bench/postmachine_echo $(BENCH_BUILD)/bench/postmachine_core_bench
	@./$(BENCH_BUILD)/bench/postmachine_catalogue_bench $(BENCH_BUILD)/postmachine $(BENCH_BUILD)
	@./$(BENCH_BUILD)/bench/postmachine_check_bench
	@$(MAKE) --no-print-directory web
	@POSTMACHINE_WEB_DIR=$(CURDIR)/$(WEB_BUILD) node bench/web_bench.mjs

# GNU conventions: `make install PREFIX=/usr DESTDIR=/tmp/root`, from a Release build of its
# own with the page of `make web`; `make uninstall` (with the same DESTDIR) takes back what the
# last install laid down.
install: web
	cmake -S . -B $(INSTALL_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
	  -DCMAKE_INSTALL_PREFIX=$(PREFIX) -DPOSTMACHINE_WEB_PAGE=$(CURDIR)/$(WEB_BUILD)/postmachine.html
	cmake --build $(INSTALL_BUILD)
	DESTDIR=$(DESTDIR) cmake --install $(INSTALL_BUILD) --strip

uninstall:
	@test -f $(INSTALL_BUILD)/install_manifest.txt || { echo "nothing installed from here"; exit 1; }
	sed 's|^|$(DESTDIR)|' $(INSTALL_BUILD)/install_manifest.txt | xargs -d '\n' rm -f --
	rm -f $(INSTALL_BUILD)/install_manifest.txt

# The Debian package, into $(DEB_BUILD)/.
deb: web
	@bash scripts/deps.sh deb
	bash packaging/build_deb.sh $(DEB_BUILD) $(CURDIR)/$(WEB_BUILD)/postmachine.html

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(WEB_BUILD) $(BENCH_BUILD) $(RELEASE_BUILD) \
	  $(CLANG_RELEASE_BUILD) $(INSTALL_BUILD) $(DEB_BUILD)
