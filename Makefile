# Front door of the build: see README.md.
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
DESTDIR ?=

# The Open Watcom source that the DOS build's compiler and linker are made
# from, when neither an installed Open Watcom (WATCOM) nor another source is
# named: the trimmed upstream tarball beside the repository, where there is
# one; else tools/build_watcom.sh fetches the pinned upstream source once.
OPEN_WATCOM_DEFAULT := ../shared/toolchains/open-watcom-v2-min-src.tar.xz
ifeq ($(origin WATCOM)$(origin OPEN_WATCOM_SOURCE),undefinedundefined)
ifneq ($(wildcard $(OPEN_WATCOM_DEFAULT)),)
export OPEN_WATCOM_SOURCE := $(OPEN_WATCOM_DEFAULT)
endif
endif

.PHONY: all host build run test deps deps-test install dist reproducible freestanding asan fuzz-build fuzz dos dos-bench bench clean

all: build

# What building needs; deps-test adds what only the tests need.
deps:
	@tools/install_deps.sh build

deps-test:
	@tools/install_deps.sh test

# The Linux programs.
host: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j$(JOBS)

# The Linux programs, then KORVANEK.EXE (Open Watcom: WATCOM,
# OPEN_WATCOM_SOURCE or the fetched source; without any the DOS build says
# what would do).
build: host
	DOS_BUILD_DIR=$(BUILD)/dos tools/build_dos.sh

# A test run of this machine, saved in run/: the Linux program alone.
run: host
	mkdir -p run
	cd run && ../$(BUILD)/korvanek /t

freestanding:
	tools/check_freestanding.sh

# The programs (stripped), their man pages naming PREFIX, README, CHANGELOG
# and LICENSE, KORVANEK.EXE when built under PREFIX (staged under DESTDIR
# when set), by CMake's install rules.
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)" --strip

# The release files in dist/: the DOS zip, the 360 KB and 1.44 MB floppy
# images, the .deb and SHA256SUMS, dated at SOURCE_DATE_EPOCH (the commit's
# time when unset). Needs KORVANEK.EXE (an Open Watcom, see build).
dist: build
	tools/make_dist.sh $(BUILD) dist

# The whole release built again in two other folders and compared byte for
# byte (about a minute; make test runs it too, as the test dist_reproducible).
reproducible: build
	tests/dist/check_reproducible.sh $(BUILD) --with-deb

# The DOS program, build/dos/KORVANEK.EXE.
dos:
	tools/build_dos.sh

# Size of KORVANEK.EXE and the memory it holds while it runs; the time the
# Open Watcom tools took to build.
dos-bench: dos
	tools/dos_size.sh

asan: deps-test
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKORVANEK_SANITIZE=ON -DKORVANEK_HOST_TESTS=OFF >/dev/null
	cmake --build $(ASAN_BUILD) -j$(JOBS) --target sim_tests
	$(ASAN_BUILD)/tests/sim_tests --gtest_brief=1

# The libFuzzer targets, built with clang in a directory of their own.
fuzz-build: deps-test
	cmake -S fuzz -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	cmake --build $(FUZZ_BUILD) -j$(JOBS)

# Each fuzz target for FUZZ_SECONDS, then executions per second and coverage.
fuzz: fuzz-build
	fuzz/run_fuzzers.py $(FUZZ_BUILD) $(FUZZ_SECONDS)

test: deps-test build freestanding dos asan fuzz-build
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)
	ctest --test-dir $(FUZZ_BUILD) --output-on-failure -j$(JOBS)

# Request counts of the disk probe's copy passes, the time of each probe, the
# bytes a view run sends the terminal; korvanek-report on 10,000 results files.
bench: build
	tools/bench_test_run.py $(BUILD)
	tools/bench_report.py $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) dist
