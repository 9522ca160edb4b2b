#include "platform/sim/sim_pc.h"
#include <setjmp.h>
#include <string.h>
#include "app/program.h"
#include "app/run_state.h"
#include "platform/files.h"
#include "platform/process.h"
#include "results/saving.h"

SimPc sim;

static jmp_buf programEnd;

BiosKey BiosKeyFor(uint16_t keyCode)
{
    return keyCode < 256 ? keyCode : (BiosKey)((keyCode - 256) << 8);
}

KeyBurst Keys(std::initializer_list<uint16_t> keyCodes)
{
    KeyBurst burst;
    for (uint16_t code : keyCodes) burst.keys.push_back(BiosKeyFor(code));
    return burst;
}

KeyBurst Typed(const std::string& characters)
{
    KeyBurst burst;
    for (unsigned char c : characters) burst.keys.push_back(c);
    return burst;
}

Snapshot TakeSnapshot()
{
    Snapshot snapshot;
    memcpy(snapshot.cells, textScreen.cells, kScreenBytes);
    snapshot.cursorColumn = textScreen.cursorColumn;
    snapshot.cursorRow = textScreen.cursorRow;
    return snapshot;
}

std::string SnapshotRow(const Snapshot& snapshot, int row)
{
    std::string text;
    for (int column = 0; column < kScreenColumns; ++column)
        text += (char)snapshot.cells[(row * kScreenColumns + column) * 2];
    return text;
}

uint8_t SnapshotAttribute(const Snapshot& snapshot, int column, int row)
{
    return snapshot.cells[(row * kScreenColumns + column) * 2 + 1];
}

void ExitProcess(uint8_t exitCode)
{
    sim.exitCode = exitCode;
    longjmp(programEnd, 1);
}

// The program waits for a key: note the screen, then hand over the next
// burst of the script, or end the run when there is none.
void SimKeyWait()
{
    sim.emptyChecks = 0;
    sim.transcript.push_back(TakeSnapshot());
    if (sim.nextBurst >= sim.keyScript.size()) {
        sim.exitCode = kStillWaiting;
        longjmp(programEnd, 1);
    }
    if (sim.onKeyWait) sim.onKeyWait(sim.transcript.size() - 1);
    const KeyBurst& burst = sim.keyScript[sim.nextBurst++];
    sim.keyQueue.insert(sim.keyQueue.end(), burst.keys.begin(), burst.keys.end());
}

// The PC's side of a run: keys, counters, open files and what was seen.
static void StartRun()
{
    ScreenSetMode3(&textScreen);
    sim.keyQueue = sim.keysTypedAhead.keys;
    sim.nextBurst = 0;
    sim.emptyChecks = 0;
    sim.flags = 0x0002;
    sim.fileRequests = 0;
    sim.pendingLine.clear();
    SimResetOpenFiles();
    sim.transcript.clear();
    sim.standardOutput.clear();
    sim.requestCounts.clear();
    sim.readRequestsBySize.clear();
    sim.writeRequestsBySize.clear();
    sim.vbeCalls.clear();
}

void RunSimulated()
{
    runState = RunState{};
    startupCpuClass = 0;
    randomSeed = 0;
    TakeFileStatus();
    StartRun();
    if (setjmp(programEnd) == 0) RunProgram();
    sim.finalScreen = TakeSnapshot();
}

void RunSimulatedOperation(void (*operation)())
{
    StartRun();
    sim.exitCode = kReturned;
    if (setjmp(programEnd) == 0) operation();
    sim.finalScreen = TakeSnapshot();
}
