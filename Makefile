# Thin wrapper over CMake; see README.md.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
TSAN_BUILD ?= build-tsan
# make tsan: the tests that run work on the worker threads (the brain pass, the frame).
TSAN_TESTS ?= BrainThreads.*:BrainPass.*:ComposeThreads.*:compose_threads_model_frames.*
RELEASE_BUILD ?= build-release
JOBS ?= $(shell nproc)
OUT ?= veldmoor-out
# make run: the headless run's length in days and, when given, its seed (else the clock's).
DAYS ?= 1
SEED ?=
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_FLAGS ?=
FUZZ_TIMEOUT ?= 10
FUZZ_RSS_MB ?= 2048
FUZZ_HARNESSES := $(basename $(notdir $(wildcard fuzz/*.cpp)))

.PHONY: deps configure build test release soak cluster sanitize tsan fuzz bench run python clean

deps:
	./scripts/bootstrap

configure: deps
	cmake -S . -B $(BUILD) -G Ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The quick tests; the soak runs (label soak) and the cluster tests, which start daemons of
# their own, have targets of their own.
test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE 'soak|cluster'

# 100 simulated days a run, every invariant checked after every cycle (minutes, not seconds).
soak: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -L soak

# Sweeps on a one-node Slurm and over GNU parallel; each says why when it cannot run here.
cluster: build
	cd $(BUILD) && ctest --output-on-failure -L cluster -V

# The optimised build a user gets with -DCMAKE_BUILD_TYPE=Release, built only: at -O3 the
# compiler warns of things it does not see at -O2, and warnings fail the build.
release: deps
	cmake -S . -B $(RELEASE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE_BUILD) -j $(JOBS)

sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DVELDMOOR_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && ctest --output-on-failure -j $(JOBS) -LE 'soak|cluster'

# The worker threads under ThreadSanitizer: any data race it sees in those tests fails them.
tsan: deps
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DVELDMOOR_TSAN=ON
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target veldmoor_tests
	TSAN_OPTIONS="halt_on_error=1 $(TSAN_OPTIONS)" $(TSAN_BUILD)/veldmoor_tests --gtest_filter='$(TSAN_TESTS)'

# Each fuzzer for FUZZ_SECONDS, from its seed corpus and the kept regression inputs, with any
# further libFuzzer options in FUZZ_FLAGS (e.g. -fork=2). A crash, a sanitizer report, a leak
# or one input that runs longer than FUZZ_TIMEOUT seconds fails it. What it learns stays in
# $(FUZZ_BUILD)/corpus/; a failing input lands in $(FUZZ_BUILD)/findings/.
fuzz: deps
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DVELDMOOR_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@mkdir -p $(FUZZ_BUILD)/findings; \
	for harness in $(FUZZ_HARNESSES); do \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$harness; \
	  seeds=fuzz/corpus/$$harness; [ -d $$seeds ] || seeds=; \
	  kept=fuzz/regressions; [ -d $$kept ] || kept=; \
	  dict=fuzz/$$harness.dict; [ -f $$dict ] || dict=fuzz/tagged_text.dict; \
	  echo "make fuzz: $$harness for $(FUZZ_SECONDS) seconds"; \
	  $(FUZZ_BUILD)/fuzz_$$harness -max_total_time=$(FUZZ_SECONDS) -timeout=$(FUZZ_TIMEOUT) \
	    -rss_limit_mb=$(FUZZ_RSS_MB) -detect_leaks=1 -print_final_stats=1 -dict=$$dict \
	    -artifact_prefix=$(FUZZ_BUILD)/findings/$$harness- $(FUZZ_FLAGS) \
	    $(FUZZ_BUILD)/corpus/$$harness $$seeds $$kept || { \
	    echo "make fuzz: $$harness failed; its input is in $(FUZZ_BUILD)/findings/." \
	         "Keep it in fuzz/regressions/ so that make test replays it."; exit 1; }; \
	  echo "make fuzz: $$harness: $$(ls $(FUZZ_BUILD)/corpus/$$harness | wc -l) inputs learnt"; \
	done

# Every benchmark that is built: the Google Benchmark suites, then the runner's own measure.
bench: build
	@ran=no; \
	if [ -x $(BUILD)/veldmoor_bench ]; then $(BUILD)/veldmoor_bench || exit 1; ran=yes; fi; \
	if [ -x $(BUILD)/veldmoor-cli ]; then $(BUILD)/veldmoor-cli bench || exit 1; ran=yes; fi; \
	[ $$ran = yes ] || echo "make bench: no benchmark is built"

# The desktop program when there is a display to show it on (X11 or Wayland), from SEED when
# given; otherwise DAYS simulated days (default 1) in the headless runner, from SEED when given,
# with its results in $(OUT)/.
run: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  $(if $(SEED),VELDMOOR_SEED="$(SEED)") exec $(BUILD)/veldmoor; \
	fi; \
	echo "make run: no display (neither DISPLAY nor WAYLAND_DISPLAY is set), so the headless runner runs instead."; \
	echo "make run: $(DAYS) simulated day(s)$(if $(SEED), from seed $(SEED))."; \
	mkdir -p "$(OUT)" && \
	$(BUILD)/veldmoor-cli run --days "$(DAYS)" $(if $(SEED),--seed "$(SEED)") \
	  --save "$(OUT)/world.vld" --xml "$(OUT)/world.xml" --stats "$(OUT)/stats.csv" \
	  --snapshot "$(OUT)" && \
	echo "make run: results in $(abspath $(OUT))/:" && \
	echo "  world.vld  the saved world (open it in the desktop program, or: $(BUILD)/veldmoor-cli run --load $(OUT)/world.vld)" && \
	echo "  world.xml  a summary of the world and its beings" && \
	echo "  stats.csv  population, sexes, energy, births and deaths, one row an hour" && \
	echo "  sheet.png  the four views of the selected being in one picture, as the desktop shows them" && \
	echo "  meters.png, brain.png, terrain.png, map.png  the same views one by one"

# The Python module for Debian's /usr/bin/python3, and the line that makes it importable.
python: configure
	@cmake --build $(BUILD) --target help | grep -q '^veldmoor_python:' || { \
	  echo "make python: the module is not configured: it needs pybind11-dev and python3-dev" \
	       "for /usr/bin/python3 (see $(BUILD)/CMakeCache.txt)"; exit 1; }
	cmake --build $(BUILD) -j $(JOBS) --target veldmoor_python
	@echo "make python: built for /usr/bin/python3; to import veldmoor, run:"
	@echo "export PYTHONPATH=$(abspath $(BUILD))/python\$${PYTHONPATH:+:\$$PYTHONPATH}"

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(RELEASE_BUILD) $(FUZZ_BUILD)
