// Times each probe of a test run on this Linux machine, as the program runs
// them (in the current directory), and prints the median of several rounds.
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <algorithm>
#include <vector>
#include "state/run_state.h"
#include "probes/cpu.h"
#include "probes/disk_probe.h"
#include "probes/memory_probe.h"
#include "probes/vesa_probe.h"

namespace {

double NowSeconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

struct Probe {
    const char* label;
    void (*run)();
    std::vector<double> seconds;
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv)
{
    int rounds = argc > 1 ? atoi(argv[1]) : 5;
    if (rounds < 1) rounds = 1;
    DetectCpuClass();
    runState.selectedCpuClass = 4;
    Probe probes[] = {
        {"VGA karta (ProbeVesa)", ProbeVesa, {}},     {"CPU+NPU (ProbeCpu)", ProbeCpu, {}},
        {"Konvencni RAM (ProbeMemory)", ProbeMemory, {}}, {"XMS pamet (ProbeXms)", ProbeXms, {}},
        {"Pevny disk (ProbeDisk)", ProbeDisk, {}},
    };
    std::vector<double> totals;
    for (int round = 0; round < rounds; ++round) {
        double total = 0;
        for (Probe& probe : probes) {
            double start = NowSeconds();
            probe.run();
            double elapsed = NowSeconds() - start;
            probe.seconds.push_back(elapsed);
            total += elapsed;
        }
        totals.push_back(total);
    }
    printf("probes of a test run, median of %d rounds (seconds):\n", rounds);
    for (Probe& probe : probes) printf("  %-30s %9.4f\n", probe.label, Median(probe.seconds));
    printf("  %-30s %9.4f\n", "all five", Median(totals));
    printf("last round: cpuScore %d, diskByteRate %d B/s, diskBlockRate %d B/s\n", MeasurementS32(kCpuScoreOffset),
           MeasurementS32(kDiskByteRateOffset), MeasurementS32(kDiskBlockRateOffset));
    return 0;
}
