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

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest -LE x11 --output-on-failure -j $(JOBS)
	cd $(BUILD) && xvfb-run -a -s "-screen 0 $(SCREEN)" ../scripts/with-wm \
		ctest -L x11 --output-on-failure

bench: configure
	@cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@for b in $(BUILD)/bench_*; do echo "== $$b"; $$b || exit 1; done

clean:
	rm -rf $(BUILD)
