// FILEREQ.EXE: the DOS platform's file requests (platform/dos/dos_files.cpp)
// against DOS itself. Standard input: one letter a step; standard output:
// one line a step, the numbers in decimal:
//   r  open TEN.BIN for reading, read 1024 bytes, then 1024 more:
//      "read STATUS MOVED BYTES STATUS MOVED" (BYTES: what the first read
//      brought, as text)
//   f  create FULL.BIN and write blocks of 1000 bytes until one takes less
//      than asked or fails, at most 30,000: "fill STATUS WRITES LAST TOTAL"
//      (LAST: the bytes the last write took; TOTAL: all it reported)
// Exit code 0 at the end of the input or after 8 steps; 1 for an unknown
// letter.
#include <stdint.h>
#include "platform/compiler.h"
#include "platform/dos/bios_dos_calls.h"
#include "platform/dos_files.h"

static const FileHandle kStdIn = 0;
static const FileHandle kStdOut = 1;

static uint8_t buffer[1024];
static char line[96];
static uint16_t lineLength;

static void Append(const char* text)
{
    while (*text != 0 && lineLength < sizeof line) line[lineLength++] = *text++;
}

static void AppendNumber(uint32_t value)
{
    char digits[11];
    int count = 0;
    do {
        digits[count++] = (char)('0' + value % 10);
        value /= 10;
    } while (value != 0);
    Append(" ");
    while (count > 0 && lineLength < sizeof line) line[lineLength++] = digits[--count];
}

static void EndLine()
{
    Append("\r\n");
    uint16_t written;
    DosWriteFile(kStdOut, line, lineLength, &written);  // INT 21h AH=40h
    lineLength = 0;
}

static void ReadShortFile()
{
    FileHandle handle = 0;
    uint16_t first = 0, second = 0;
    Append("read");
    uint16_t status = DosOpenFile("TEN.BIN", kOpenForReading, &handle);  // INT 21h AH=3Dh
    if (status == 0) status = DosReadFile(handle, buffer, sizeof buffer, &first);  // INT 21h AH=3Fh
    AppendNumber(status);
    AppendNumber(first);
    Append(" ");
    for (uint16_t i = 0; i < first && i < 32; ++i) {
        char text[2] = {(char)buffer[i], 0};
        Append(text);
    }
    status = DosReadFile(handle, buffer, sizeof buffer, &second);
    AppendNumber(status);
    AppendNumber(second);
    DosCloseFile(handle);  // INT 21h AH=3Eh
    EndLine();
}

static void FillDisk()
{
    const uint16_t kBlockBytes = 1000;
    const uint16_t kMostWrites = 30000;
    FileHandle handle = 0;
    uint16_t writes = 0, last = 0;
    uint32_t total = 0;
    uint16_t status = DosCreateFile("FULL.BIN", &handle);  // INT 21h AH=3Ch
    while (status == 0 && writes < kMostWrites) {
        status = DosWriteFile(handle, buffer, kBlockBytes, &last);  // INT 21h AH=40h
        ++writes;
        if (status != 0) break;
        total += last;
        if (last < kBlockBytes) break;
    }
    DosCloseFile(handle);
    Append("fill");
    AppendNumber(status);
    AppendNumber(writes);
    AppendNumber(last);
    AppendNumber(total);
    EndLine();
}

extern "C" KORVANEK_NORETURN void StartProgram()
{
    // At most 8 steps: a read that reports more than it brought cannot
    // keep the program reading for ever.
    for (int steps = 0; steps < 8; ++steps) {
        uint8_t step;
        uint16_t got = 0;
        if (DosReadFile(kStdIn, &step, 1, &got) != 0 || got == 0) DosExit(0);
        if (step == 'r') ReadShortFile();
        else if (step == 'f') FillDisk();
        else if (step != '\r' && step != '\n') DosExit(1);
    }
    DosExit(0);
}
