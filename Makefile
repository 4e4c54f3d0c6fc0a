# The two commands of the README: `make run` and `make test`. Both first install what is
# missing, then configure and build: the terminal program into build/, the sanitizer build
# into build-san/, the page into build-web/. `make bench` measures the Release build in
# build-bench/ and the page of build-web/ (docs/benchmarks.md); `make test` runs every benchmark
# once, quickly, so that one that no longer builds or runs fails.
BUILD := build
SAN_BUILD := build-san
WEB_BUILD := build-web
BENCH_BUILD := build-bench
RELEASE_BUILD := build-release
CLANG_RELEASE_BUILD := build-release-clang
# `make` builds into these what `make install` copies; other folders can be named, as the
# package test does to keep off the user's.
INSTALL_BUILD ?= build-install
INSTALL_WEB_BUILD ?= build-install-web
DEB_BUILD := build-deb
PREFIX ?= /usr/local
# Warnings stop the builds of run, test and CI; `make`, make install and make deb go on.
WERROR := -DPOSTMACHINE_WERROR=ON
JOBS := $(shell nproc 2>/dev/null || echo 2)
FUZZ_TIME ?= 300
KEY_FUZZ_TIME ?= 20
CATALOGUE_FUZZ_TIME ?= 20
FUZZ_WORK := $(SAN_BUILD)/fuzz-work
SOAK_KEYS ?= 100000

.PHONY: all run test check build sanitize release fuzz soak web screens bench bench-quick deps format \
  clean install uninstall deb po

# `make`, then `sudo make install`: what is installed is built here as the user.
all:
	@bash scripts/deps.sh install
	@bash scripts/install.sh build $(INSTALL_BUILD) $(INSTALL_WEB_BUILD) $(PREFIX)

run: build
	@./$(BUILD)/postmachine

# The builds, the sanitizer build's tests and a minute of fuzzing first; the ordinary tests,
# the browser tests, then the Debian package built and tried. Each stage says how long it
# took, and a summary of them all ends a run that passed.
STAGES_LOG := $(BUILD)/make-test-stages.log
STAGE := STAGE_LOG=$(CURDIR)/$(STAGES_LOG) bash scripts/stage.sh
SUBMAKE := $(MAKE) --no-print-directory
# The package builds offline: where a network namespace of its own can be made (root with
# CAP_SYS_ADMIN, as CI is) `make test` proves it without a network; elsewhere (a container's
# root, another user) it builds as it is and says so.
NETLESS := $(if $(shell unshare -n true 2>/dev/null && echo yes),unshare -n)
test:
	@mkdir -p $(BUILD) && rm -f $(STAGES_LOG)
	@$(STAGE) deps $(SUBMAKE) deps
	@$(STAGE) build $(SUBMAKE) build DEPS=test
	@$(STAGE) sanitize $(SUBMAKE) sanitize
	@$(STAGE) release $(SUBMAKE) release
	@$(STAGE) web $(SUBMAKE) web
	@$(STAGE) bench-quick $(SUBMAKE) bench-quick
	@$(STAGE) fuzz $(SUBMAKE) fuzz FUZZ_TIME=60
	@$(STAGE) ctest-$(SAN_BUILD) \
	  ctest --test-dir $(SAN_BUILD) --output-on-failure -j $(JOBS) -E 'e2e|compile_fail'
	@$(STAGE) ctest-$(BUILD) ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	@$(STAGE) ctest-$(WEB_BUILD) ctest --test-dir $(WEB_BUILD) --output-on-failure -j $(JOBS)
	@$(if $(NETLESS),,echo "the package is built with the network: unshare -n is refused here")
	@$(STAGE) deb $(NETLESS) $(SUBMAKE) deb
	@$(STAGE) package-test bash tests/package/deb_test.sh $(DEB_BUILD)
	@$(STAGE) install-test bash tests/package/install_test.sh
	@$(STAGE) deps-test bash tests/package/deps_test.sh
	@$(STAGE) --summary

# The inner loop: the program and its tests built as `make build` builds them, then the unit,
# screen and end-to-end tests, the translations and the compile-fail test; not the page, the
# packages, the fuzzers, the benchmarks, the sanitizer or the Release builds, which `make test`
# runs. A test is run alone with `./build/postmachine_tests --gtest_filter=Suite.Name` or
# `ctest --test-dir build -R NAME`.
CHECK_EXCLUDE := ^package\.
check:
	@$(SUBMAKE) build DEPS=check
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -E '$(CHECK_EXCLUDE)'

# What each target installs when missing: scripts/deps.sh's profiles.
DEPS ?= build
# A build configured before GoogleTest or libxlsxwriter was there is configured again.
build:
	@bash scripts/deps.sh $(DEPS)
	@if ! [ -f $(BUILD)/build.ninja ] || grep -qs '^POSTMACHINE_TESTS:INTERNAL=OFF' \
	  $(BUILD)/CMakeCache.txt || { grep -qs '^POSTMACHINE_XLSX:INTERNAL=OFF' \
	  $(BUILD)/CMakeCache.txt && pkg-config --exists xlsxwriter zlib; }; then \
	  cmake -S . -B $(BUILD) -G Ninja $(WERROR) >/dev/null; fi
	@cmake --build $(BUILD)

# The Release configuration, tests included, with g++ and with clang: optimisers warn of
# what the other builds never see.
release:
	@bash scripts/deps.sh release
	@test -f $(RELEASE_BUILD)/build.ninja || cmake -S . -B $(RELEASE_BUILD) -G Ninja $(WERROR) \
	  -DCMAKE_BUILD_TYPE=Release
	@cmake --build $(RELEASE_BUILD)
	@test -f $(CLANG_RELEASE_BUILD)/build.ninja || CXX=clang++ cmake -S . \
	  -B $(CLANG_RELEASE_BUILD) -G Ninja $(WERROR) -DCMAKE_BUILD_TYPE=Release
	@cmake --build $(CLANG_RELEASE_BUILD)

# Everything built with clang under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize:
	@bash scripts/deps.sh sanitize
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
web:
	@bash scripts/deps.sh web
	@test -f $(WEB_BUILD)/build.ninja || \
	  emcmake cmake -S . -B $(WEB_BUILD) -G Ninja $(WERROR) -DCMAKE_BUILD_TYPE=Release
	@cmake --build $(WEB_BUILD)

# The README's pictures of the main screens, taken anew by the browser tests.
screens: web
	@bash scripts/deps.sh test
	POSTMACHINE_SCREENS_DIR=$(CURDIR)/docs/screens ctest --test-dir $(WEB_BUILD) -j $(JOBS)

deps:
	@bash scripts/deps.sh

# Every benchmark, on the program and the benchmarks built in the folder $(1), then the page of
# build-web/. Each exits non-zero when it goes wrong; a figure off its target is no failure.
define run_benchmarks
	@./$(1)/bench/postmachine_bench $(1)/postmachine $(1)/bench/postmachine_echo \
	  $(1)/bench/postmachine_core_bench
	@./$(1)/bench/postmachine_core_bench
	@./$(1)/bench/postmachine_catalogue_bench $(1)/postmachine $(1)
	@./$(1)/bench/postmachine_check_bench
	@POSTMACHINE_WEB_DIR=$(CURDIR)/$(WEB_BUILD) node bench/web_bench.mjs
endef

bench:
	@bash scripts/deps.sh bench
	@test -f $(BENCH_BUILD)/build.ninja || cmake -S . -B $(BENCH_BUILD) -G Ninja $(WERROR) \
	  -DCMAKE_BUILD_TYPE=Release -DPOSTMACHINE_BENCH=ON -DBUILD_TESTING=OFF
	@cmake --build $(BENCH_BUILD)
	@$(SUBMAKE) web
	$(call run_benchmarks,$(BENCH_BUILD))

# make test's run of every benchmark, a few repetitions each (POSTMACHINE_BENCH_QUICK=1): a
# benchmark that no longer builds or runs fails it, its figures are not looked at. The
# benchmarks are built into make release's g++ folder, whose program is the Release build
# make bench measures: a few more files to compile rather than a third build of everything.
# That folder keeps them from then on (POSTMACHINE_BENCH in its cache).
bench-quick: export POSTMACHINE_BENCH_QUICK := 1
bench-quick: release web
	@bash scripts/deps.sh bench
	@grep -qs '^POSTMACHINE_BENCH:BOOL=ON' $(RELEASE_BUILD)/CMakeCache.txt || \
	  cmake -S . -B $(RELEASE_BUILD) -DPOSTMACHINE_BENCH=ON >/dev/null
	@cmake --build $(RELEASE_BUILD)
	$(call run_benchmarks,$(RELEASE_BUILD))

# GNU conventions: `make PREFIX=/opt/pm && sudo make install PREFIX=/opt/pm DESTDIR=/tmp/root`;
# `make uninstall` with the same PREFIX and DESTDIR takes it back (scripts/install.sh).
install:
	@bash scripts/install.sh install $(INSTALL_BUILD) $(INSTALL_WEB_BUILD) $(PREFIX) "$(DESTDIR)"

uninstall:
	@bash scripts/install.sh uninstall $(PREFIX) "$(DESTDIR)"

# The Debian packages, postmachine and postmachine-web, built by dpkg-buildpackage from
# debian/ in a copy of the tree, into $(DEB_BUILD)/ (scripts/deb.sh).
deb:
	@bash scripts/deps.sh deb
	@bash scripts/deb.sh $(DEB_BUILD)

# The messages' template from the sources as they are now, and every translation merged with
# it: new messages come in untranslated, changed ones fuzzy, for the translator to finish.
po: build
	@cp $(BUILD)/po/postmachine.pot po/postmachine.pot
	@for language in $$(grep -v '^#' po/LINGUAS); do \
	  msgmerge --quiet --update --backup=none --add-location=file po/$$language.po \
	    po/postmachine.pot; done

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(WEB_BUILD) $(BENCH_BUILD) $(RELEASE_BUILD) \
	  $(CLANG_RELEASE_BUILD) $(INSTALL_BUILD) $(INSTALL_WEB_BUILD) $(DEB_BUILD)
