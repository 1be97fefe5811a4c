# Front door. Every target first makes sure the machine has what it needs.
BUILD ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
PREFIX ?= /usr/local

.PHONY: all deps build run run-dvd test bench install package screenshots fuzz clean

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

# The program folder under $(PREFIX)/lib/framepress, launchers in $(PREFIX)/bin,
# desktop entries, icon and metainfo in $(PREFIX)/share; DESTDIR stages it.
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# A Debian package of the same, for /usr: $(BUILD)/framepress_*.deb.
package: build
	@cmake --build $(BUILD) --target package

# Every window in every state, drawn offscreen into $(BUILD)/screenshots/750x540
# and 1280x800 (the main window at its least size and made larger);
# texts that do not show whole are listed and fail the target.
screenshots: build
	$(BUILD)/tests/screenshots $(BUILD)/screenshots

# The DVD information library, and the DVD address parser and sector reader,
# under libFuzzer and AddressSanitizer for FUZZ_SECONDS each, seeded with the
# regression corpus; findings land in artifacts/. libdvdread leaks the pieces
# of a chain it cannot read, hence no leak check.
FUZZ_BUILD = $(BUILD)/fuzz
FUZZ_SECONDS ?= 60
FUZZ_OPTIONS = -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix=$(FUZZ_BUILD)/artifacts/
fuzz: deps
	@cmake -S libs/ifoinfo/fuzz -B $(FUZZ_BUILD)/ifoinfo -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build $(FUZZ_BUILD)/ifoinfo
	@cmake -S libs/vts/fuzz -B $(FUZZ_BUILD)/vts -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build $(FUZZ_BUILD)/vts
	@mkdir -p $(FUZZ_BUILD)/corpus $(FUZZ_BUILD)/corpus-vts $(FUZZ_BUILD)/artifacts
	@$(FUZZ_BUILD)/ifoinfo/ifo_corpus_tool decode tests/fixtures/ifo_corpus $(FUZZ_BUILD)/corpus
	@printf '%s' '0vts://01*0*3*0x80*0x20*//media/cdrom' > $(FUZZ_BUILD)/corpus-vts/address
	@printf '%s' '0vts://01*9,0*12,3*0x80*0*//media/cdrom' > $(FUZZ_BUILD)/corpus-vts/runs
	@{ printf '\001\000\000\000\000\001\340\010\000\000\000\000\001\272'; \
	  head -c 4096 /dev/zero; } > $(FUZZ_BUILD)/corpus-vts/two-sectors
	ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=0 \
	  $(FUZZ_BUILD)/ifoinfo/ifoinfo_fuzzer $(FUZZ_OPTIONS) $(FUZZ_BUILD)/corpus
	ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=0 \
	  $(FUZZ_BUILD)/vts/vts_fuzzer $(FUZZ_OPTIONS) -max_len=65536 $(FUZZ_BUILD)/corpus-vts

clean:
	rm -rf $(BUILD)
