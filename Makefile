# Pictova: the two commands of the README, and the benchmarks.
BUILD   ?= build
JOBS    ?= $(shell nproc)
SCREEN  ?= 2560x1440x24

.PHONY: all deps configure build run test asan bench clean

all: build

deps:
	@scripts/deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
ifeq ($(strip $(DISPLAY)),)
	xvfb-run -a -s "-screen 0 $(SCREEN)" $(BUILD)/pictova
else
	$(BUILD)/pictova
endif

# One ctest run under Xvfb with a window manager: tests labelled x11 use the
# display (one at a time), the others run on the offscreen platform.
test: build
	cd $(BUILD) && xvfb-run -a -s "-screen 0 $(SCREEN)" ../scripts/with-wm \
		ctest --output-on-failure -j $(JOBS)

# The same test run on a Debug build with AddressSanitizer and
# UndefinedBehaviorSanitizer, in its own folder: any report fails its test.
# scripts/lsan.supp names the libraries whose leaks at exit are not ours.
ASAN_BUILD ?= build-asan
ASAN_JOBS  ?= 6
ASAN_TESTS ?= 4
SANITIZERS := ASAN_OPTIONS=detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

asan: deps
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPICTOVA_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(ASAN_JOBS)
	cd $(ASAN_BUILD) && $(SANITIZERS) xvfb-run -a -s "-screen 0 $(SCREEN)" ../scripts/with-wm \
		ctest --output-on-failure -j $(ASAN_TESTS)

bench: configure
	@cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@for b in $(BUILD)/bench_*; do echo "== $$b"; $$b || exit 1; done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
