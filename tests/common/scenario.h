// Scenarios that run the same on the simulated PC, the Linux program and the
// DOS program: files in the current directory, the argument, the standard
// streams and the keys typed at each key wait. A scenario's result is its
// transcript: the screen at every key wait, the screen after the end, the
// exit code, the files left and what went to a redirected standard output.
//
// Scenario files (tests/scenarios/*.scn) are lines of words:
//   # comment
//   arg WORD                   first program argument (omit for none)
//   file NAME from PATH        a file copied from PATH (relative to the .scn)
//   file NAME size N           N zero bytes
//   file NAME text "..."       the bytes of a quoted text
//   readonly NAME              the file NAME cannot be written
//   stdin "..."                standard input redirected from these bytes
//   stdout file                standard output redirected to a file
//   ahead KEY...               keys typed before the program starts
//   keys KEY...                keys typed at the next key wait (one line per wait)
//   time HH:MM:SS.hh           the time of day the PC's clock gives, fixed
//                              (the Linux program: whole seconds, .00)
//   expect-exit N              the exit code the scenario should end with
//   expect-saved               the run saves a results file and names it
//                              (12 characters, one dot, the ninth):
//                              "Vysledky ulozeny do souboru NAME" CR LF on
//                              standard output, alone on the final screen
//                              (row 0) or the redirected output's last line
//   expect-description "..."   the description in the results file the run
//                              saved, exactly these characters
// KEY is a quoted text (one key per character; \r \n \t \e \\ \" \xHH escapes),
// or a key name: Enter Esc Backspace Tab Up Down Left Right Home End PgUp PgDn
// Ins Del F1..F12, with Shift- Ctrl- Alt- before an F key, Alt-A..Alt-Z,
// Ctrl-A..Ctrl-Z, Break.
// Break is Ctrl-Break, BIOS word 0000h: the DOSBox feeder executes INT 23h
// for it, the Linux harness types Ctrl-C and the simulated PC hands the
// word to the program as a key. The three differ, so it has no place in
// the shared scenarios; the DOSBox tests use it.
#pragma once
#include <stdint.h>
#include <map>
#include <string>
#include <vector>
#include "platform/common/text_screen.h"

struct ScenarioKey {
    uint16_t biosKey;           // AX of INT 16h AH=00h: scan code high, character low
    std::string terminalBytes;  // what an xterm sends for it
};

struct ScenarioFile {
    std::string name;
    std::vector<uint8_t> bytes;
    bool readOnly = false;
};

// A time of day as DOS gives it (INT 21h AH=2Ch).
struct ScenarioTime {
    int hours = 0, minutes = 0, seconds = 0, hundredths = 0;
};

struct Scenario {
    std::string name;
    bool timeFixed = false;
    ScenarioTime time;
    std::string argument;
    std::vector<ScenarioFile> files;
    bool stdinRedirected = false;
    std::vector<uint8_t> standardInput;
    bool stdoutRedirected = false;
    std::vector<ScenarioKey> keysAhead;
    std::vector<std::vector<ScenarioKey>> keyWaits;
    int expectedExit = 0;
    bool expectSaved = false;
    bool expectsDescription = false;
    std::vector<uint8_t> expectedDescription;
};

struct Transcript {
    std::vector<Snapshot> keyWaits;
    Snapshot finalScreen;
    int exitCode = 0;
    std::map<std::string, std::vector<uint8_t>> files;
    std::vector<uint8_t> standardOutput;
};

// Exit code of a run that waited for a key when the scenario had none left.
const int kWaitingForKey = -1;

// Parses a scenario; on a fault, returns false with a message in error.
bool ParseScenario(const std::string& text, const std::string& baseDirectory, Scenario* scenario,
                   std::string* error);
bool LoadScenario(const std::string& path, Scenario* scenario, std::string* error);
// Every *.scn file of a directory, sorted by name.
std::vector<std::string> ListScenarios(const std::string& directory);
// A test name from a scenario's path: its base name, letters and digits.
std::string ScenarioTestName(const std::string& path);
// One key from its name or a one-character text; false for an unknown name.
bool KeyFromName(const std::string& name, ScenarioKey* key);

// The line a test run writes after it saved, up to the name.
extern const char kSavedLinePrefix[];
// Checks a run's ending against the scenario's expect-saved: with it, the
// run added exactly one results file (806 bytes, a name the scenario did not
// give) and named it on the final screen's first row, the rest of the screen
// blank and the cursor below it, or as the last line of the redirected
// output; without it, no such line anywhere. Names compare whatever their
// case (DOS keeps upper case). Empty when all holds, else what failed.
std::string CheckSavedLine(const Scenario& scenario, const Transcript& transcript);
// The transcript with the 12 characters of a saved name, on the final screen
// and in the redirected output, replaced by '#': the name comes from the
// measurements and differs from PC to PC, the rest must not.
Transcript WithSavedNameMasked(const Transcript& transcript);
// "" when the scenario expects no description, or the one results file the
// run added (a file of 806 bytes not among the scenario's) holds the expected
// one; else what is wrong.
std::string SavedDescriptionFault(const Scenario& scenario, const Transcript& transcript);

// A readable picture of a snapshot: each row's characters (printable ASCII
// as itself, 0 as a middle dot, the rest as \xHH), its attributes as runs
// (attribute x count), then the cursor; equal snapshots give equal texts.
std::string RenderSnapshot(const Snapshot& snapshot);
// All of a transcript in that form, for comparing two runs with a readable diff.
std::string RenderTranscript(const Transcript& transcript);
