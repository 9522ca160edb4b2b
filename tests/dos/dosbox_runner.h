// Runs a DOS program in headless DOSBox on a shared scenario and reads back
// what a user would have seen: the screen at every key wait, the screen
// after the end, the exit code, the files left in the current directory and
// a redirected standard output.
//
// One run is a fresh folder with two drives:
//   C:  the current directory: exactly the scenario's files, nothing else,
//       so that the files left compare one to one with the simulated PC's
//   D:  the harness: the program, FEEDER.COM, the key script KEYS.BIN, the
//       snapshot file SNAP.BIN, RUN.BAT, EXIT.TXT, IN.TXT and OUT.TXT
// and a dosbox.conf whose [autoexec] mounts them and runs D:\RUN.BAT: the
// feeder stays resident (answering the scenario's time of day, if it has
// one), the program runs (with `< D:\IN.TXT` and
// `> D:\OUT.TXT` as the scenario asks), an `if errorlevel` ladder notes the
// exit code, `FEEDER /D` records the final screen, `exit` ends DOSBox.
//
// A file that the scenario marks read-only loses its write permission. As
// DOSBox 0.74 shows no DOS read-only attribute for it and root may write it
// anyway, a run with such a file starts DOSBox as the user nobody, where
// opening the file for writing fails as on a read-only DOS file.
//
// The same run goes to DOSBox-X instead (8086, 80186 and 286 PCs, a chosen
// coprocessor) when the setup names a cputype: tests/dosx/run_dosx.js runs
// it under Node.js in the emulator's own memory file system, with the run's
// folder copied in and back out, so everything above holds there too but
// read-only files (its file system keeps no write permission) and the
// drive filled to its end.
#pragma once
#include <set>
#include <string>
#include "tests/common/scenario.h"

// DOSBox-X: keys pressed on the emulated keyboard (GLFW key codes: letters
// as upper-case ASCII, Esc 256, Enter 257, Tab 258, Backspace 259, Right,
// Left, Down, Up 262-265, F1 290), each pressed and released, once the DOS
// console output shows `after` (after the previous press's text).
struct DosBoxXKeyPress {
    std::string after;
    std::vector<int> glfwCodes;
};

struct DosBoxSetup {
    std::string programPath;              // the .EXE or .COM to run
    std::string feederPath;               // FEEDER.COM
    std::string cycles = "fixed 50000";   // fixed, so that tick counts repeat
    std::string machine = "svga_s3";      // DOSBox's machine type: the video card and its BIOS
    // What INT 21h AH=36h reports for C:, as DOSBox's `mount -size` takes
    // it: "bytes per sector,sectors per cluster,total clusters,free
    // clusters". Empty: DOSBox's 512,127,16383,4031.
    std::string driveSize;
    // C: a FAT16 hard disk image of 17 MB (fat_image.h) instead of a host
    // folder: DOSBox's own FAT code keeps it, so a full disk and a read-only
    // attribute are real. driveSize does not apply.
    bool driveCImage = false;
    // DOSBox-X instead of DOSBox: its [cpu] cputype (8086, 80186, 286, 386,
    // 486, pentium ...) and fpu (true, false, 8087, 287, 387). The run
    // fails when DOSBox-X reports another cputype or fpu than asked.
    std::string cpuType;
    std::string fpu = "true";
    // With any, the run goes without the feeder (its script would answer
    // every key wait): the transcript then holds no screens, only the exit
    // code, the files and the standard output.
    std::vector<DosBoxXKeyPress> keyPresses;
    // "MAJOR MINOR": the DOS version the program is told (INT 21h AH=30h),
    // by DOSBox's `ver set` before it starts. Empty: DOSBox's own (5.0).
    std::string dosVersion;
    // The feeder records the INT 21h requests of the programs run
    // (DosBoxRun::dosRequests).
    bool traceDosRequests = false;
    // Not 0: the feeder answers every INT 21h request of this function (AH)
    // itself, with CF set and AX = failDosCode, as a DOS that lacks the
    // function (code 1) or refuses it.
    uint8_t failDosFunction = 0;
    uint16_t failDosCode = 0;
    int timeoutSeconds = 120;             // DOSBox is killed after this
    bool keepFolder = false;              // leave the run's folder for a look
};

// Key words the feeder acts on instead of handing them out (feeder.S): the
// scenario key `Break` (0000h, what the BIOS stores for Ctrl-Break) makes it
// execute INT 23h, this one INT 24h as for a write-protected disk.
const uint16_t kFeederBreakWord = 0x0000;
const uint16_t kFeederCriticalErrorWord = 0xFFFF;
// This one makes it fill drive C: to its last byte (a file C:\FILLER.BIN),
// a full disk from then on; it needs a drive that DOSBox keeps itself
// (driveCImage), as a host folder takes every write.
const uint16_t kFeederFillDriveWord = 0xFFFE;

// What the program's INT 24h handler did for one kFeederCriticalErrorWord.
struct FeederCriticalError {
    int answer;       // AL: 0 ignore, 1 retry, 2 abort, 3 fail
    Snapshot screen;  // right after it (no cursor: the record holds AL there)
};

// One INT 21h request, as the feeder recorded it.
struct DosRequest {
    uint8_t function, al;   // AH, AL
    uint16_t bx, cx, dx;
    uint16_t resultAx;      // AX after the request
    bool carry;             // CF after it: the request failed
    bool answeredByFeeder;  // failDosFunction: DOS never saw it
    std::string text;       // the string at DS:DX (a name), 16 bytes at most
};

struct DosBoxRun {
    bool completed = false;   // DOSBox ran the program and the harness read it back
    std::string error;        // why not, with the end of DOSBox's log
    Transcript transcript;
    std::vector<FeederCriticalError> criticalErrors;
    std::string folder;       // the run's folder, when kept
    double seconds = 0;       // wall time of the DOSBox run
    std::string consoleOutput;  // DOSBox-X: everything DOS wrote to the console (INT 21h)
    // traceDosRequests: the last 128 requests of the programs the run
    // started (the program, then the feeder's two calls after it), oldest
    // first; the feeder's own and those that do not return (AH=00h, 31h,
    // 4Bh, 4Ch) are left out.
    std::vector<DosRequest> dosRequests;
};

// The setup the tests use: KORVANEK_DOSBOX_TIMEOUT (seconds) and
// KORVANEK_KEEP_DOSBOX (any value) from the environment.
DosBoxSetup DosBoxSetupFromEnvironment(const std::string& programPath, const std::string& feederPath);

DosBoxRun RunScenarioInDosBox(const Scenario& scenario, const DosBoxSetup& setup);

// The key script the feeder reads: the number of keys typed ahead, those
// keys, then per key wait the number of keys and the keys, 16-bit words.
std::string BuildKeyScript(const Scenario& scenario);

// Upper-cases the names of a file map, as DOS file names are.
std::map<std::string, std::vector<uint8_t>> DosFileNames(const std::map<std::string, std::vector<uint8_t>>& files);

// Files a run added to those the scenario started with (upper-case names).
std::set<std::string> AddedFiles(const Scenario& scenario, const Transcript& transcript);
