# Front door. Every target first makes sure the machine has what it needs.
BUILD ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all deps build run run-dvd test bench clean

all: build

deps:
	@scripts/deps

$(BUILD)/build.ninja:
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: deps $(BUILD)/build.ninja
	@cmake --build $(BUILD)

run: build
	$(BUILD)/bin/framepress

run-dvd: build
	$(BUILD)/bin/framepress-dvd

test: build
	cd $(BUILD) && ctest --output-on-failure -j2 --timeout 600

bench: build
	$(BUILD)/bench/framepress_bench

clean:
	rm -rf $(BUILD)
