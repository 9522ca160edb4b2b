// Results files made in the tests, a scratch folder for them, and a run of
// build/korvanek-report with its exit code and both output streams.
#pragma once
#include <stdint.h>
#include <array>
#include <string>
#include <vector>

// The file offsets of the layout, written out here on their own so that a
// wrong offset in the program's field table shows.
namespace layout {
const uint16_t kCpuClass = 0, kDescription = 1, kModeFlags = 256;
const uint16_t kDetectedCpu = 512, kDetectedNpu = 513, kXmsTotalKb = 514, kXmsLargestKb = 516;
const uint16_t kBaseMemoryKb = 518, kHeapFree = 520, kHeapLargest = 522, kVideoMemoryKb = 524;
const uint16_t kOemName = 528, kVesaVersion = 784, kDiskCapacity = 786, kDiskFree = 790;
const uint16_t kDiskByteRate = 794, kDiskBlockRate = 798, kCpuScore = 802;
}  // namespace layout

// An 806-byte results file, by default a plausible machine.
struct ResultBytes {
    std::array<uint8_t, 806> bytes{};

    ResultBytes();
    ResultBytes& U8(uint16_t offset, uint8_t value);
    ResultBytes& U16(uint16_t offset, uint16_t value);
    ResultBytes& S32(uint16_t offset, int32_t value);
    // Length byte, then the characters; the rest of the section stays zero.
    ResultBytes& Description(const std::string& text);
    ResultBytes& Oem(const std::string& text);
    ResultBytes& Mode(uint16_t mode, uint8_t flag = 1);
    ResultBytes& NoModes();
};

// A fresh folder under /tmp, removed with what it holds at the end.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Writes the bytes to path (relative to the folder), making its folders.
    std::string Write(const std::string& path, const std::vector<uint8_t>& bytes) const;
    std::string Write(const std::string& path, const ResultBytes& file) const;
    std::string Path(const std::string& relative) const { return root + "/" + relative; }

    std::string root;
};

// The lines of text, each without its LF; a last line without one is left out.
std::vector<std::string> Lines(const std::string& text);

// The whole file; empty when it cannot be read.
std::string ReadWhole(const std::string& path);

struct ReportRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs build/korvanek-report with the arguments in folder (as the user
// nobody when asked and run as root, so that file permissions count).
ReportRun RunReport(const std::vector<std::string>& arguments, const std::string& folder = ".",
                    bool asNobody = false);

// Why RunReport cannot run the program as the user nobody here (a work tree
// under a folder closed to others, as /root is); empty when it can, or when
// not run as root, where the program runs as this user.
std::string WhyNobodyCannotRunTheReport();

// The same with the text on its standard input.
ReportRun RunReportWithInput(const std::vector<std::string>& arguments, const std::string& folder,
                             const std::string& input);

// Runs build/korvanek-report in folder with its standard output on a
// pseudo-terminal of the given width; what the terminal got, its line ends
// as the program wrote them (LF).
ReportRun RunReportOnTerminal(const std::vector<std::string>& arguments, const std::string& folder, int columns);

// Checks for text on a terminal or in a file: valid UTF-8, and no control
// code but the line ends allowed. Returns what is wrong, or "".
std::string ControlCodeFault(const std::string& text, bool allowCarriageReturn);

// The Unicode text of CP437 bytes, each byte by the terminal's table.
std::string Cp437ToUtf8(const std::vector<uint8_t>& bytes);
