#include "app/program.h"
#include "state/run_state.h"
#include "console/console.h"
#include "platform/process.h"
#include "platform/std_streams.h"
#include "probes/cpu.h"
#include "results/result_file.h"
#include "results/saving.h"
#include "results/viewer.h"
#include "testrun/cpu_menu.h"
#include "testrun/scratch_files.h"
#include "testrun/test_screen.h"
#include "testrun/write_check.h"

#ifndef KORVANEK_CONTACT_ADDRESS
#define KORVANEK_CONTACT_ADDRESS "servis@korvanek.cz"
#endif

RunState runState;
uint8_t startupCpuClass;

static const char kUsageText[] =
    "\r\n"
    "Program na srovnavaci test PC pro firmu ZUT\r\n"
    "--------------------------------------------\r\n"
    "\r\n"
    "Pro zahajeni testovani:   KORVANEK.EXE /T\r\n"
    "Pro prohlednuti vysledku: KORVANEK.EXE soubor\r\n"
    "\r\n"
    "Pozadavky pro testovani:\r\n"
    "          PC 286, 12 MB HDD + zapis, VGA\r\n"
    "          (XMS, VESA, SVGA, NPU)\r\n"
    "\r\n"
    "Pri potizich kontaktujte autora:\r\n"
    "    " KORVANEK_CONTACT_ADDRESS "\r\n";

KORVANEK_NORETURN static void EndNormally()
{
    ResetTextMode();
    ExitProcess(0);
}

KORVANEK_NORETURN static void RunUsage()
{
    // One line per write, as a teletype would get them.
    const char* line = kUsageText;
    while (*line != 0) {
        const char* end = line;
        while (*end != '\n') ++end;
        StdOutWrite((const uint8_t*)line, (uint16_t)(end + 1 - line));
        line = end + 1;
    }
    ReadKey();
    ExitProcess(0);
}

KORVANEK_NORETURN static void RunView(TextRef fileName, bool nameWhole)
{
    // A name longer than 255 characters, of which only the first 255 came,
    // can never be a results file: not one of the cut name either.
    if (!nameWhole) ReportResultFileMissing(fileName);
    LoadResultFile(fileName);
    ShowResults();
    EndNormally();
}

KORVANEK_NORETURN static void RunTest()
{
    CheckWriteAccess();
    ChooseCpuClass();
    RunTestScreen();
    ResetTextMode();
    char name[13];
    bool saved = SaveResults(name);
    // The name on the empty screen, where the shell's prompt follows it,
    // and any scratch file the run could not remove.
    ResetTextMode();
    ReportSaving(saved, name);
    ReportScratchFilesLeft();
    ExitProcess(0);
}

// "/t" or "/T": a test run; "/?": the usage text, as DOS programs answer
// it (no DOS file can be named so). 0 for any other argument.
static uint8_t SwitchLetter(const Text& argument)
{
    if (argument.length != 2 || argument.chars[0] != '/') return 0;
    uint8_t letter = argument.chars[1];
    return letter == 'T' ? (uint8_t)'t' : letter;
}

void RunProgram()
{
    DetectCpuClass();

    DiscardPendingKey();
    runState.runMode = kUsageRun;
    ResetTextMode();
    Text argument;
    bool argumentWhole = GetFirstArgument(Bytes(&argument));
    uint8_t letter = SwitchLetter(argument);
    if (letter == 't') runState.runMode = kTestRun;
    if (argument.length != 0 && runState.runMode != kTestRun && letter != '?') runState.runMode = kViewRun;

    if (runState.runMode == kViewRun) RunView(Ref(argument), argumentWhole);
    if (runState.runMode == kTestRun) RunTest();
    RunUsage();
}
