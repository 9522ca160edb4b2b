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
    // Runs in the program's process just before it starts, once its
    // standard streams are set (e.g. to close one, or to set a limit).
    std::function<void()> inChild;
    std::string signalWhenFileExists;          // send `signal` as soon as this file is in the run folder
    int columns = kScreenColumns;              // the size the pseudo-terminal reports
    int rows = kScreenRows;
    // The terminal takes the size the program asks for (CSI 8 ; rows ;
    // columns t), as several emulators do; libvterm alone ignores it.
    bool honourSizeRequest = false;
    // At this key wait the window grows to 80x25; the key wait that follows
    // is recorded as one more snapshot before its keys are typed.
    int growAtKeyWait = -1;
    // At this key wait the program is stopped with SIGTSTP; while it is
    // stopped a shell's prompt is drawn and `lineWhileStopped` is typed and
    // read back; then SIGCONT, and the key wait that follows is recorded as
    // one more snapshot before its keys are typed.
    int stopAtKeyWait = -1;
    std::string lineWhileStopped = "ls\r";
    // At this key wait the shell-like session leader takes the terminal, as
    // `bg` leaves it; a key is typed at the shell while the program waits in
    // the background; the shell reads that input and draws its prompt, then
    // gives the terminal back and continues the program, as `fg` does. The
    // key wait that follows is recorded as one more snapshot.
    int backgroundAtKeyWait = -1;
    // At this key wait the terminal stops reading: its output buffer is
    // filled and left full, and `signal` is sent; the program must end within
    // endWhileBlockedMs without a byte read from it.
    int blockOutputAtKeyWait = -1;
    int endWhileBlockedMs = 3000;
    std::string keysWhileBlocked;              // typed once the output is full, before the signal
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
    std::string inputLeft;           // bytes typed that the program left in the terminal
    // With stopAtKeyWait: the modes while stopped and at the next key wait,
    // as changes from before the start, and the line the shell read.
    bool stopped = false;
    std::string termiosWhileStopped;
    std::string termiosAfterContinue;
    std::string lineReadWhileStopped;
    // With backgroundAtKeyWait: the program's state ('S' waiting, 'T'
    // stopped) half a second after the key typed at the shell, and what the
    // shell read then.
    char stateAfterTypingInBackground = 0;
    std::string shellReadInBackground;
    size_t bytesSentInBackground = 0;  // after the SIGCONT of bg, before the fg
    long cpuTicksInBackground = 0;     // the same second: a job that waits takes none
    // With blockOutputAtKeyWait: the program ended in time while the
    // terminal did not read.
    bool endedWhileBlocked = false;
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
