# Front door of the build: see README.md.
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc)

.PHONY: all build run test deps freestanding asan fuzz-build fuzz dos dos-bench bench clean

all: build

deps:
	@tools/install_deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j$(JOBS)

# A test run of this machine, saved in run/.
run: build
	mkdir -p run
	cd run && ../$(BUILD)/korvanek /t

freestanding:
	tools/check_freestanding.sh

# The DOS program, build/dos/KORVANEK.EXE.
dos:
	tools/build_dos.sh

# Size of KORVANEK.EXE and the memory it holds while it runs; the time the
# Open Watcom tools took to build.
dos-bench: dos
	tools/dos_size.sh

asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKORVANEK_SANITIZE=ON -DKORVANEK_HOST_TESTS=OFF >/dev/null
	cmake --build $(ASAN_BUILD) -j$(JOBS) --target sim_tests
	$(ASAN_BUILD)/tests/sim_tests --gtest_brief=1

# The libFuzzer targets, built with clang in a directory of their own.
fuzz-build: deps
	cmake -S fuzz -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	cmake --build $(FUZZ_BUILD) -j$(JOBS)

# Each fuzz target for FUZZ_SECONDS, then executions per second and coverage.
fuzz: fuzz-build
	fuzz/run_fuzzers.py $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The Open Watcom source that the DOS build's compiler and linker are made
# from, when neither an installed Open Watcom (WATCOM) nor another source is
# named: the trimmed upstream tarball beside the repository.
test: export OPEN_WATCOM_SOURCE ?= ../shared/toolchains/open-watcom-v2-min-src.tar.xz
test: build freestanding dos asan fuzz-build
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)
	ctest --test-dir $(FUZZ_BUILD) --output-on-failure -j$(JOBS)

# Request counts of the disk probe's copy passes, the time of each probe, the
# bytes a view run sends the terminal; korvanek-report on 10,000 results files.
bench: build
	tools/bench_test_run.py $(BUILD)
	tools/bench_report.py $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
