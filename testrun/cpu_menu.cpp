#include "testrun/cpu_menu.h"
#include "state/run_state.h"
#include "console/banner.h"
#include "console/console.h"
#include "platform/process.h"

static DEFINE_TEXT(kMenuTitle, "Prosim, vyberte typ Vaseho procesoru:");
static DEFINE_TEXT(kMenuHint, "Pokud nespravne urcite typ, muze se nespravne zmerit vykon CPU...");
static DEFINE_TEXT(kMenuKeys, "(ESC pro konec programu, ENTER pro pokracovani)");
static DEFINE_TEXT(kOption1, "80286 nebo nizsi (8086, 8088, 80186, V10, V20, V30)");
static DEFINE_TEXT(kOption2, "80386 (DX, SX, klony)");
static DEFINE_TEXT(kOption3, "80486 (SX, DX, DX/2, DX/4, DX/5 OverDrive)");
static DEFINE_TEXT(kOption4, "Pentium (Athlon, Duron, Celeron, Cyrix, AMD, Xeon, MMX, III-4)");
static const TextRef kOptions[4] = {kOption1.bytes, kOption2.bytes, kOption3.bytes, kOption4.bytes};
static const uint8_t kOptionColumn = 9;

static void WriteAt(uint8_t column, uint8_t row, uint8_t colour, uint8_t blink, TextRef text)
{
    SetTextColor(colour, 0, blink);
    SetCursor(column, row);
    WriteText(text);
}

void DrawCpuClassMenu()
{
    ClearScreen();
    DrawBanner(40, 3, 7, kMenuTitle.bytes);
    WriteAt(3, 22, 8, 0, kMenuHint.bytes);
    WriteAt(3, 24, 4, 0, kMenuKeys.bytes);
    for (uint8_t cpuClass = 1; cpuClass <= 4; ++cpuClass)
        WriteAt(kOptionColumn, (uint8_t)(9 + cpuClass), 7, 0, kOptions[cpuClass - 1]);
    TextRef selected = kOptions[runState.selectedCpuClass - 1];
    WriteAt(kOptionColumn, (uint8_t)(9 + runState.selectedCpuClass), 15, 1, selected);
    SetTextColor(7, 0, 0);
    DrawBanner(40, 16, 15, selected);
}

void ChooseCpuClass()
{
    runState.selectedCpuClass = 4;
    DrawCpuClassMenu();
    for (;;) {
        uint16_t key = ReadKey();
        if (key == kKeyUp) {
            runState.selectedCpuClass = (uint8_t)(runState.selectedCpuClass == 1 ? 4 : runState.selectedCpuClass - 1);
            DrawCpuClassMenu();
        } else if (key == kKeyDown) {
            runState.selectedCpuClass = (uint8_t)(runState.selectedCpuClass == 4 ? 1 : runState.selectedCpuClass + 1);
            DrawCpuClassMenu();
        } else if (key == kKeyEscape) {
            ResetTextMode();
            ExitProcess(0);
        } else if (key == kKeyEnter) {
            break;
        }
    }
    ResetTextMode();
}
