#include "tests/common/sim_scenario.h"
#include "platform/sim/sim_pc.h"

Transcript RunScenarioOnSim(const Scenario& scenario)
{
    sim = SimPc{};
    sim.argument = scenario.argument;
    if (scenario.timeFixed)
        sim.timeOfDay = {(uint8_t)scenario.time.hours, (uint8_t)scenario.time.minutes, (uint8_t)scenario.time.seconds,
                         (uint8_t)scenario.time.hundredths};
    for (const ScenarioFile& file : scenario.files) {
        SimFile& simFile = sim.files[file.name];
        simFile.bytes = file.bytes;
        simFile.readOnly = file.readOnly;
    }
    sim.stdinIsConsole = !scenario.stdinRedirected;
    sim.standardInput = scenario.standardInput;
    sim.stdoutIsConsole = !scenario.stdoutRedirected;
    for (const ScenarioKey& key : scenario.keysAhead) sim.keysTypedAhead.keys.push_back(key.biosKey);
    for (const std::vector<ScenarioKey>& wait : scenario.keyWaits) {
        KeyBurst burst;
        for (const ScenarioKey& key : wait) burst.keys.push_back(key.biosKey);
        sim.keyScript.push_back(burst);
    }
    RunSimulated();

    Transcript transcript;
    transcript.keyWaits = sim.transcript;
    transcript.finalScreen = sim.finalScreen;
    transcript.exitCode = sim.exitCode == kStillWaiting ? kWaitingForKey : sim.exitCode;
    for (const auto& entry : sim.files) transcript.files[entry.first] = entry.second.bytes;
    transcript.standardOutput = sim.standardOutput;
    return transcript;
}
