#include "platform/sim/sim_pc.h"
#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "app/program.h"
#include "state/run_state.h"
#include "platform/files.h"
#include "platform/process.h"
#include "results/saving.h"

SimPc sim;

static jmp_buf programEnd;
static bool programRunning;

// Ends the program's run back in RunSimulated or RunSimulatedOperation. A
// test that called an operation directly, outside them, has no run to end.
[[noreturn]] static void EndProgramRun()
{
    if (!programRunning) {
        fprintf(stderr, "simulated PC: the program ended or waited for a key outside RunSimulated"
                        " or RunSimulatedOperation (exit code %d)\n", sim.exitCode);
        abort();
    }
    programRunning = false;
    longjmp(programEnd, 1);
}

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
    EndProgramRun();
}

// The program waits for a key: note the screen, then hand over the next
// burst of the script, or end the run when there is none.
void SimKeyWait()
{
    sim.emptyChecks = 0;
    sim.transcript.push_back(TakeSnapshot());
    if (sim.onKeyWait) sim.onKeyWait(sim.transcript.size() - 1);
    if (sim.nextBurst >= sim.keyScript.size()) {
        sim.exitCode = kStillWaiting;
        EndProgramRun();
    }
    const KeyBurst& burst = sim.keyScript[sim.nextBurst++];
    sim.keyQueue.insert(sim.keyQueue.end(), burst.keys.begin(), burst.keys.end());
}

// The program waits for redirected input that never comes: the run ends
// there, as at a key wait the script has no keys for.
void SimInputWait()
{
    sim.exitCode = kStillWaiting;
    EndProgramRun();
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
    sim.faultsMet = 0;
    sim.shortWrites = 0;
}

// Every global of the program as it is when the program starts.
static void ResetProgramState()
{
    runState = RunState{};
    startupCpuClass = 0;
    randomSeed = 0;
    TakeFileStatus();
}

void ResetSimulatedPc()
{
    sim = SimPc{};
    ResetProgramState();
    SimResetOpenFiles();
    ScreenSetMode3(&textScreen);
}

void RunSimulated()
{
    ResetProgramState();
    StartRun();
    // The program starts on what the shell left: its own reset must clear it.
    for (int i = 0; i < kScreenBytes; i += 2) {
        textScreen.cells[i] = "C:\\>"[(i / 2) % 4];
        textScreen.cells[i + 1] = 0x1E;
    }
    textScreen.cursorColumn = 3;
    textScreen.cursorRow = 20;
    programRunning = true;
    if (setjmp(programEnd) == 0) RunProgram();
    programRunning = false;
    sim.finalScreen = TakeSnapshot();
}

void RunSimulatedOperation(void (*operation)())
{
    StartRun();
    sim.exitCode = kReturned;
    programRunning = true;
    if (setjmp(programEnd) == 0) operation();
    programRunning = false;
    sim.finalScreen = TakeSnapshot();
}
