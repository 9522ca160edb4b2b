#include "testrun/test_screen.h"
#include "console/banner.h"
#include "console/console.h"
#include "platform/std_streams.h"
#include "probes/cpu.h"
#include "probes/disk_probe.h"
#include "probes/memory_probe.h"
#include "probes/vesa_probe.h"

static DEFINE_TEXT(kTitle, "Korvanek, Dravolin, Brezovka 2003");
static DEFINE_TEXT(kPrompt, "Zadejte prosim popis sveho pocitace:");
static DEFINE_TEXT(kExampleMark, "Pr.:");
static DEFINE_TEXT(kExample1, "P133, 64 MB RAM, 2.1 GB HDD, ATi All-in-Wonder 8 MB, Windows 98");
static DEFINE_TEXT(kExample2, "PII 350 MHz, 128 MB RAM, 6 GB HDD, Riva TNT2 32 MB, Windows 98 SE");
static DEFINE_TEXT(kExample3, "486 DX/100, 12 MB RAM, 524 MB HDD, Cirrus 1 MB, Windows 95");
static DEFINE_TEXT(kInputMark, "> ");
static DEFINE_TEXT(kWaitBanner, "Prosim, cekejte.. Testuji...");
static DEFINE_TEXT(kDurationHint, "Test HDD a CPU muze trvat az nekolik minut ...");
static DEFINE_TEXT(kVgaLabel, "VGA karta");
static DEFINE_TEXT(kCpuLabel, "CPU+NPU");
static DEFINE_TEXT(kRamLabel, "Konvencni RAM");
static DEFINE_TEXT(kXmsLabel, "XMS pamet");
static DEFINE_TEXT(kDiskLabel, "Pevny disk");

static const uint8_t kMaxDescription = 254;
static const int16_t kCtrlZ = 26;

static void WriteAt(uint8_t column, uint8_t row, TextRef text)
{
    SetCursor(column, row);
    WriteText(text);
}

static void WriteLineEnd()
{
    static const uint8_t kCrLf[2] = {13, 10};
    StdOutWrite(kCrLf, 2);  // INT 21h AH=40h, handle 1
}

void ReadDescription(Text* description)
{
    description->length = 0;
    for (;;) {
        int16_t byte = StdInReadByte();  // INT 21h AH=3Fh, handle 0
        if (byte < 0 || byte == kCtrlZ) break;
        if (byte == 13) {
            // The line feed of a CR LF belongs to the line end; a line feed
            // still to come is not waited for, so a writer that sends CR and
            // keeps the stream open does not hold the run.
            if (StdInWaitingByte() == 10) StdInReadByte();
            break;
        }
        if (description->length < kMaxDescription) description->chars[description->length++] = (uint8_t)byte;
    }
}

// Blinking label while the probe runs, steady once it is done.
static void RunProbe(uint8_t row, TextRef label, void (*probe)())
{
    SetTextColor(15, 0, 1);
    WriteAt(3, row, label);
    probe();
    SetTextColor(15, 0, 0);
    WriteAt(3, row, label);
}

void RunTestScreen()
{
    DrawBanner(40, 2, 1, kTitle.bytes);
    SetTextColor(0, 7, 0);
    WriteAt(2, 5, kPrompt.bytes);
    SetTextColor(14, 0, 0);
    WriteAt(3, 7, kExampleMark.bytes);
    SetTextColor(6, 0, 0);
    WriteAt(9, 7, kExample1.bytes);
    WriteAt(9, 8, kExample2.bytes);
    WriteAt(9, 9, kExample3.bytes);
    WriteLineEnd();
    SetTextColor(15, 0, 0);
    WriteAt(2, 11, kInputMark.bytes);
    ReadDescription(&runState.machineDescription);

    DrawBanner(40, 15, 2, kWaitBanner.bytes);
    WriteLineEnd();
    SetTextColor(12, 0, 0);
    WriteAt(3, 22, kDurationHint.bytes);
    RunProbe(15, kVgaLabel.bytes, ProbeVesa);
    RunProbe(16, kCpuLabel.bytes, ProbeCpu);
    RunProbe(17, kRamLabel.bytes, ProbeMemory);
    RunProbe(18, kXmsLabel.bytes, ProbeXms);
    RunProbe(19, kDiskLabel.bytes, ProbeDisk);
}
