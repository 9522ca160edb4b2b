// Runs the Linux program as a user would: in an 80x25 pseudo-terminal whose
// output a terminal emulator reads back, in a folder of its own, typing each
// key wait's keys once the program is waiting for them.
#pragma once
#include <signal.h>
#include <functional>
#include <string>
#include <vector>
#include "tests/common/scenario.h"

// A fresh temporary folder, removed with everything in it at the end. The
// program runs in `run`; redirected standard streams live beside it.
class WorkFolder {
public:
    WorkFolder();
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    std::string root;
    std::string run;
};

struct HostRunOptions {
    const WorkFolder* folder = nullptr;        // run there (files kept); else a fresh folder
    std::vector<std::string> environment;      // more NAME=value entries
    std::vector<std::string> moreArguments;    // after the scenario's argument
    int keyWaitTimeoutMs = 30000;              // longest stretch between two key waits
    int signalAtKeyWait = -1;                  // at this key wait (0 = first) send a signal instead of keys
    int signal = SIGTERM;
    std::string promptAfterEnd;                // written to the terminal after the end, as a shell would
    // Called at each key wait (0 = first) after its snapshot, before its keys
    // are typed, with the program's process: to change the drive while the
    // program waits, for instance.
    std::function<void(size_t wait, pid_t program)> atKeyWait;
};

struct HostRun {
    Transcript transcript;
    std::string fault;               // the harness could not run it as scripted (timeout, start failure)
    std::string terminalOutput;      // every byte the program sent to the terminal
    std::string termiosChange;       // terminal modes after the end that differ from before the start
    int exitSignal = 0;              // the signal that ended the program, if one did
    int bells = 0;
    bool titleSet = false;
    bool cursorVisibleAtEnd = true;
    int scrolledLines = 0;
    std::vector<std::string> foreignCells;  // at any key wait or the end
    Snapshot promptScreen;           // the screen once promptAfterEnd is shown
};

HostRun RunScenarioOnHost(const Scenario& scenario, const HostRunOptions& options = HostRunOptions());

// A run with no controlling terminal at all (a new session, no /dev/tty).
struct DetachedRun {
    int exitCode = -1;
    bool timedOut = false;
    std::string standardOutput;
    std::string standardError;
};
DetachedRun RunWithoutTerminal(const std::string& argument, int timeoutMs);

// The program under test, as the build made it.
const char* HostProgramPath();
// Every folder entry of a run that is a regular file, with its bytes.
std::map<std::string, std::vector<uint8_t>> FilesIn(const std::string& folder);
// A snapshot with every blank cell (character 0, 32 or 255) as 32: cells
// the program cleared and cells holding spaces look the same on a terminal.
Snapshot WithBlanksAsSpaces(const Snapshot& snapshot);
