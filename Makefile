# Pictova: the two commands of the README, and the benchmarks.
BUILD   ?= build
JOBS    ?= $(shell nproc)
SCREEN  ?= 2560x1440x24

.PHONY: all deps configure build run test bench clean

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

bench: configure
	@cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@for b in $(BUILD)/bench_*; do echo "== $$b"; $$b || exit 1; done

clean:
	rm -rf $(BUILD)
