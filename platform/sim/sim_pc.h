// The simulated PC that the tests drive: a scenario sets it up, RunSimulated
// runs the program on it and returns what a user would have seen.
#pragma once
#include <stdint.h>
#include <functional>
#include <map>
#include <string>
#include <vector>
#include "platform/clock.h"
#include "platform/common/text_screen.h"

// One keystroke as INT 16h AH=00h returns it: scan code high, character low.
typedef uint16_t BiosKey;
// A key code as the program sees it: the character, or 256 + scan code.
BiosKey BiosKeyFor(uint16_t keyCode);

// Keys handed over together at one key wait.
struct KeyBurst {
    std::vector<BiosKey> keys;
};
KeyBurst Keys(std::initializer_list<uint16_t> keyCodes);
KeyBurst Typed(const std::string& characters);  // CP437 bytes, one key each

struct SimFile {
    std::vector<uint8_t> bytes;
    bool readOnly = false;
    bool isDirectory = false;
};

// A DOS request the file layer made, for counting and for fault injection.
// A replace is two of them, as on DOS: kDelete of the old name, then kRename.
// kCommit names the file it writes out, or "." for the current directory.
enum class FileRequest { kCreate, kOpen, kRead, kWrite, kSeek, kClose, kDelete, kRename, kCommit };

struct FileFault {
    FileRequest request;
    std::string name;      // the file the request names or acts on (a rename:
                           // the file's present name); empty: any
    int occurrence = 1;    // the n-th matching request fails (1 = the first)
    uint16_t status = 5;   // DOS error code, 5 = access denied
    // 0 or more: the read or write succeeds (status 0 is answered, whatever
    // status holds) but moves at most this many bytes, as a drive can.
    int deliveredBytes = -1;
};

// Exit code of a run that waited for a key when the script had none left.
const int kStillWaiting = -1;

struct SimPc {
    // Set up by the scenario.
    std::string argument;                    // first program argument
    KeyBurst keysTypedAhead;                 // in the BIOS buffer at start
    std::vector<KeyBurst> keyScript;         // one burst per key wait
    std::vector<uint8_t> standardInput;      // used when stdinIsConsole is false
    bool stdinIsConsole = true;              // line input from the keyboard
    bool stdinStaysOpen = false;             // its writer keeps standardInput open after its bytes:
                                             // a read past them waits for ever (kStillWaiting)
    bool stdoutIsConsole = true;             // else captured in standardOutput
    std::map<std::string, SimFile> files;    // current directory, by name
    std::vector<FileFault> fileFaults;
    int64_t spaceLeftBytes = 1LL << 40;      // free on the disk: writes deliver less
                                             // beyond it; a cut or delete frees space
    // A write beyond the free space answers in full and stores nothing, as
    // DOSBox's FAT code does for a file that has no cluster yet.
    bool fullDiskLosesWrites = false;
    int32_t driveCapacityBytes = 1073741824;
    int32_t driveFreeBytes = 536870912;
    uint8_t cpuClass = 2;                    // how FLAGS bits 12-15 behave
    bool fpuPresent = true;                  // a coprocessor answers FNINIT
    bool fpuComparesInfinitiesEqual = false; // projective: an 8087 or 80287
    uint32_t ticks = 1000;                   // BIOS tick counter
    uint32_t busyLoopTicks = 24;             // ticks the busy loop takes
    std::function<void(FileRequest)> onFileRequest;  // e.g. to advance ticks
    // Called at every key wait after its snapshot, before the next burst is
    // handed over (the argument counts the waits from 0), e.g. to mark the
    // screen and see whether the program draws it again.
    std::function<void(size_t)> onKeyWait;
    // Called as each probe makes its first call of the PC: "vesa", "cpu",
    // "memory", "xms", "disk" (e.g. to see the progress screen meanwhile).
    std::function<void(const char*)> onProbeService;
    int breakAtFileRequest = 0;              // Ctrl-C during the n-th request
    uint16_t baseMemoryKb = 640;
    uint32_t heapBytes = 32768;
    TimeOfDay timeOfDay = {12, 34, 56, 78};
    bool vesaPresent = false;                // AX=4F00h writes the buffer and answers vesaControllerAx
    uint16_t vesaControllerAx = 0x004F;      // (without VBE: the buffer untouched, AX 4F00h as it was)
    uint8_t vesaControllerInfo[256] = {};    // written by AX=4F00h when present
    // AX=4F01h writes a 256-byte block starting with this attributes byte
    // for the modes listed, and leaves the buffer alone for the others.
    std::map<uint16_t, uint8_t> vesaModeAttributes;
    std::vector<uint8_t> realModeMemory = std::vector<uint8_t>(0x110000);
    uint8_t xmsInstallCheck = 0;             // AL of INT 2Fh AX=4300h
    uint16_t xmsLargestKb = 0;
    uint16_t xmsTotalKb = 0;

    // Filled by the run.
    std::vector<Snapshot> transcript;        // the screen at every key wait
    Snapshot finalScreen;
    std::vector<uint8_t> standardOutput;
    std::map<FileRequest, int> requestCounts;
    std::map<uint16_t, int> readRequestsBySize;   // reads by bytes asked
    std::map<uint16_t, int> writeRequestsBySize;  // writes by bytes asked
    std::map<uint16_t, int> vbeCalls;             // INT 10h VBE calls by AX
    int faultsMet = 0;                            // requests that met a fileFaults entry
    int shortWrites = 0;                          // writes that stored less than asked (no space)
    int exitCode = 0;

    // Working state.
    std::vector<BiosKey> keyQueue;
    size_t nextBurst = 0;
    int emptyChecks = 0;
    uint16_t flags = 0;                      // FLAGS register, 16 bits
    int fileRequests = 0;
    std::vector<uint8_t> pendingLine;
};

extern SimPc sim;

// Resets the program's state and the PC's run state, runs the program with
// the scenario in `sim` and returns when it has ended or waits for a key
// the script does not have (exit code kStillWaiting).
void RunSimulated();

// Exit code of RunSimulatedOperation when the operation returned.
const int kReturned = -2;

// Runs one operation of the program on a blank text mode 3 screen, with the
// program's state (runState, file status) as the test left it and the PC's
// run state reset as for RunSimulated. An end of the program, or a key wait
// the script does not have, comes back here as from RunSimulated.
void RunSimulatedOperation(void (*operation)());

// A new simulated PC and the program's state as at start-up, on a blank
// text mode 3 screen: what a test starts from.
void ResetSimulatedPc();

// Forgets the files the last run left open.
void SimResetOpenFiles();
// The files open now (created or opened, not closed yet).
size_t SimOpenFileCount();

// The screen now, as a snapshot.
Snapshot TakeSnapshot();
// Row text of a snapshot (character bytes), for assertions.
std::string SnapshotRow(const Snapshot& snapshot, int row);
uint8_t SnapshotAttribute(const Snapshot& snapshot, int column, int row);
