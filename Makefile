# The two set-up commands of the README: `make demo` and `make test`.
# Whatever a fresh machine lacks is installed by the setup step with apt-get.

JOBS      ?= $(shell nproc 2>/dev/null || echo 2)
BUILD     := build/default
ASAN      := build/asan
FUZZ      := build/fuzz
BENCHDIR  := build/bench
FUZZ_SECONDS ?= 30
# WERROR=ON builds with warnings as errors (CI does).
WERROR    ?= OFF
CONFIGURE_FLAGS := -DORLW_WERROR=$(WERROR)

BASE_PKGS  := cmake ninja-build g++ pkg-config libgtest-dev libpng-dev zlib1g-dev libhwy-dev
FUZZ_PKGS  := clang
FORMAT_PKGS := clang-format
BENCH_PKGS := libbenchmark-dev liblcms2-dev libtiff-dev

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

define install_missing
	@missing=""; for p in $(1); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "setup: installing$$missing"; \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get update -qq && \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	fi
endef

.PHONY: all setup setup-fuzz setup-bench setup-format build test asan-test fuzz-build fuzz bench demo format format-check clean

all: build

setup:
	$(call install_missing,$(BASE_PKGS))

setup-fuzz: setup
	$(call install_missing,$(FUZZ_PKGS))

setup-bench: setup
	$(call install_missing,$(BENCH_PKGS))

setup-format:
	$(call install_missing,$(FORMAT_PKGS))

$(BUILD)/build.ninja: | setup
	cmake --preset default $(CONFIGURE_FLAGS) >/dev/null

build: setup $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

asan-test: setup
	cmake --preset asan $(CONFIGURE_FLAGS) >/dev/null
	cmake --build $(ASAN) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN) --output-on-failure -j $(JOBS)

fuzz-build: setup-fuzz
	cmake --preset fuzz $(CONFIGURE_FLAGS) >/dev/null
	cmake --build $(FUZZ) -j $(JOBS)

fuzz: fuzz-build
	FUZZ_SECONDS=$(FUZZ_SECONDS) fuzz/run-all $(FUZZ)

bench: setup-bench
	cmake --preset bench >/dev/null
	cmake --build $(BENCHDIR) -j $(JOBS)
	bench/run-all $(BENCHDIR)

# What demo.sh runs: plothost, the English plug-in with the resource library and property file
# it loads beside it, qxfgen and jobinspect. The tests are built by `make test`.
DEMO_TARGETS := plothost orlw10e10_10 orlw10e10_10Res orlw10e10_10_property_file qxfgen jobinspect

demo: setup $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target $(DEMO_TARGETS)
	./demo.sh $(BUILD)

# Every C++ source in the style of .clang-format: `format` rewrites them, `format-check` fails
# on the first file that differs.
FORMAT_FILES = $(shell git ls-files '*.cpp' '*.h')

format: setup-format
	@clang-format -i $(FORMAT_FILES)

format-check: setup-format
	@clang-format --dry-run -Werror $(FORMAT_FILES) && echo "format-check: $(words $(FORMAT_FILES)) files in style"

clean:
	rm -rf build out
