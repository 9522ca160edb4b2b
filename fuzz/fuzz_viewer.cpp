// A view run of a results file of any bytes and any size on the simulated PC.
// Properties: exactly 806 bytes load (exit code 0) and every other size gives
// the wrong-size message (exit code 2) without loading anything; after a
// load every section of runState equals the file; the viewer screen holds
// what its layout says and nothing else; the program ends on a blank screen.
#include <stdint.h>
#include <string>
#include <vector>
#include "fuzz/fuzz_support.h"

using fuzz::Check;
using fuzz::Painter;

namespace {

const char kFileName[] = "R.RES";

std::string Decimal(int64_t value) { return std::to_string(value); }

uint16_t U16At(const std::vector<uint8_t>& f, int offset) { return (uint16_t)(f[offset] | f[offset + 1] << 8); }
int32_t S32At(const std::vector<uint8_t>& f, int offset)
{
    return (int32_t)((uint32_t)f[offset] | (uint32_t)f[offset + 1] << 8 | (uint32_t)f[offset + 2] << 16 |
                     (uint32_t)f[offset + 3] << 24);
}

// The viewer screen of an 806-byte file, by its layout: a cleared screen, the
// framed title, labels light grey, values white, mode names green or red.
Painter ViewerLayout(const std::vector<uint8_t>& f)
{
    Painter p(false);
    std::string description((const char*)&f[2], f[1] > 254 ? 254 : f[1]);
    if (f[1] == 255) description += '\0';  // the 255th character is not in the file
    p.Banner(2, 1, "Vysledky mereni: " + description);

    auto label = [&](int column, int row, const std::string& text) { p.Text(column, row, 7, text); };
    auto value = [&](int column, int row, const std::string& l, const std::string& v) {
        label(column, row, l);
        p.Text(column + (int)l.size(), row, 15, v);
    };
    auto named = [&](int row, const std::string& l, unsigned code, std::vector<std::string> names) {
        value(2, row, l, code < names.size() ? names[code] : "");
    };
    named(4, "Udany typ CPU: ", (uint8_t)(f[0] - 1), {"80286 a nizsi", "80386 SX/DX", "80486 SX/DX/OVDR", "Pentium 1-4"});
    named(5, "Zjisteny typ CPU: ", f[512], {"8086/8088", "80286", "80386 a vyssi"});
    named(6, "Zjisteny typ NPU: ", f[513], {"8087", "80287", "80387 a vyssi"});
    value(2, 8, "Velikost pameti XMS: ", Decimal(U16At(f, 514)) + " kB");
    value(2, 9, "Nejvetsi blok pameti XMS: ", Decimal(U16At(f, 516)) + " kB");
    value(2, 10, "Velikost konvencni pameti: ", Decimal(U16At(f, 518)) + " kB");
    value(2, 11, "Volna konvencni pamet: ", Decimal(U16At(f, 520) / 1024) + " kB");
    value(2, 12, "Nejvetsi blok konvencni RAM: ", Decimal(U16At(f, 522) / 1024) + " kB");
    value(2, 14, "Kapacita aktualniho disku: ", Decimal(S32At(f, 786) / 1048576) + " MB");
    value(2, 15, "Volne misto na HDD: ", Decimal(S32At(f, 790) / 1048576) + " MB");
    value(2, 17, "Prenosova rychlost HDD po bytech: ", Decimal(S32At(f, 794)) + " B/s");
    value(2, 18, "Prenosova rychlost HDD po KB: ", Decimal(S32At(f, 798)) + " B/s");
    value(2, 20, "Vykon hlavniho procesoru: ", Decimal(S32At(f, 802)) + " jednotek");
    // Fifty stored OEM bytes whatever the length byte says.
    value(2, 22, "Vyrobce VGA / BIOS: ", std::string((const char*)&f[529], 50));
    uint16_t version = U16At(f, 784);
    value(2, 23, "Verze VESA BIOSu: ", Decimal(version >> 8) + "." + Decimal(version & 0xFF));
    value(50, 23, "Velikost VRAM: ", Decimal(S32At(f, 524)) + " kB");

    label(49, 4, "Video rezimy VESA:");
    struct Mode {
        int flag;
        const char* name;
    } modes[] = {
        {0, "640x400x256"},   {1, "640x480x256"},    {2, "800x600x16"},     {3, "800x600x256"},
        {4, "1024x768x16"},   {5, "1024x768x256"},   {6, "1280x1024x16"},   {7, "1280x1024x256"},
        {13, "320x200x32K"},  {14, "320x200x64K"},   {15, "320x200x16.7M"}, {16, "640x480x32K"},
        {17, "640x480x64K"},  {18, "640x480x16.7M"}, {19, "800x600x32K"},   {20, "800x600x64K"},
        {21, "800x600x16.7M"},
    };
    for (int i = 0; i < 17; ++i) p.Text(50, 5 + i, f[256 + modes[i].flag] != 0 ? 2 : 4, modes[i].name);
    return p;
}

// The red message of a file that is not 806 bytes, on the blank screen.
Painter WrongSizeLayout()
{
    Painter p(true);
    p.Banner(12, 4, std::string("Soubor ") + kFileName + " ma nespravnou velikost!");
    return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> file(data, data + size);
    ResetSimulatedPc();
    sim.argument = kFileName;
    sim.files[kFileName].bytes = file;
    sim.keyScript = {Keys({'q'})};
    RunSimulated();

    Check(sim.files[kFileName].bytes == file, "the file is only read");
    Check(fuzz::IsBlankMode3(sim.finalScreen), "the program ends on a blank mode 3 screen");
    Check(sim.transcript.size() == 1, "one key wait", std::to_string(sim.transcript.size()));
    if (size == 806) {
        Check(sim.exitCode == 0, "an 806-byte file is shown, exit code 0");
        Check(fuzz::SectionsOfState() == file, "every section equals the file",
              fuzz::FirstDifference(fuzz::SectionsOfState(), file));
        Check(runState.machineDescription.chars[254] == 0, "the description's 255th character stays empty");
        ViewerLayout(file).CheckEqual(sim.transcript[0], "the viewer screen follows its layout");
        Check(sim.keyQueue.size() == 1 && sim.keyQueue[0] == 'q', "the key that ends the view stays queued");
    } else {
        Check(sim.exitCode == 2, "any other size ends with exit code 2");
        Check(fuzz::SectionsOfState() == std::vector<uint8_t>(806), "nothing is loaded from a wrong-size file");
        WrongSizeLayout().CheckEqual(sim.transcript[0], "the wrong-size message stands alone");
        Check(sim.keyQueue.empty(), "the message takes its key");
    }
    return 0;
}
