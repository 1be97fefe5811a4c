# Front door. Every target first makes sure the machine has what it needs.
BUILD ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all deps build run run-dvd test bench fuzz clean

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

# The DVD information library under libFuzzer and AddressSanitizer for a
# minute, seeded with the regression corpus; findings land in artifacts/.
# libdvdread leaks the pieces of a chain it cannot read, hence no leak check.
FUZZ_BUILD = $(BUILD)/fuzz
fuzz: deps
	@cmake -S libs/ifoinfo/fuzz -B $(FUZZ_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build $(FUZZ_BUILD)
	@mkdir -p $(FUZZ_BUILD)/corpus $(FUZZ_BUILD)/artifacts
	@$(FUZZ_BUILD)/ifo_corpus_tool decode tests/fixtures/ifo_corpus $(FUZZ_BUILD)/corpus
	ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=0 \
	  $(FUZZ_BUILD)/ifoinfo_fuzzer -max_total_time=60 -timeout=10 -rss_limit_mb=2048 \
	  -artifact_prefix=$(FUZZ_BUILD)/artifacts/ $(FUZZ_BUILD)/corpus

clean:
	rm -rf $(BUILD)
