#include "tests/report/report_fixtures.h"
#include <errno.h>
#include <fcntl.h>
#include <pty.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "platform/common/cp437.h"

ResultBytes::ResultBytes()
{
    U8(layout::kCpuClass, 4);
    Description("P133, 64 MB RAM");
    U8(layout::kDetectedCpu, 2);
    U16(layout::kXmsTotalKb, 15168).U16(layout::kXmsLargestKb, 15168).U16(layout::kBaseMemoryKb, 640);
    U16(layout::kHeapFree, 32768).U16(layout::kHeapLargest, 32768).S32(layout::kVideoMemoryKb, 2048);
    Oem("S3 Incorporated. Trio64").U16(layout::kVesaVersion, 0x0200);
    S32(layout::kDiskCapacity, 1065287680).S32(layout::kDiskFree, 264175616);
    S32(layout::kDiskByteRate, 32768).S32(layout::kDiskBlockRate, 5242880).S32(layout::kCpuScore, 1242750);
    Mode(0x101).Mode(0x103);
}

ResultBytes& ResultBytes::U8(uint16_t offset, uint8_t value)
{
    bytes[offset] = value;
    return *this;
}

ResultBytes& ResultBytes::U16(uint16_t offset, uint16_t value)
{
    bytes[offset] = (uint8_t)value;
    bytes[offset + 1] = (uint8_t)(value >> 8);
    return *this;
}

ResultBytes& ResultBytes::S32(uint16_t offset, int32_t value)
{
    for (int i = 0; i < 4; ++i) bytes[offset + i] = (uint8_t)((uint32_t)value >> (8 * i));
    return *this;
}

ResultBytes& ResultBytes::Description(const std::string& text)
{
    for (int i = 1; i < 256; ++i) bytes[i] = 0;
    bytes[layout::kDescription] = (uint8_t)text.size();
    for (size_t i = 0; i < text.size() && i < 254; ++i) bytes[layout::kDescription + 1 + i] = (uint8_t)text[i];
    return *this;
}

ResultBytes& ResultBytes::Oem(const std::string& text)
{
    for (int i = 0; i < 256; ++i) bytes[layout::kOemName + i] = 0;
    bytes[layout::kOemName] = (uint8_t)text.size();
    for (size_t i = 0; i < text.size() && i < 255; ++i) bytes[layout::kOemName + 1 + i] = (uint8_t)text[i];
    return *this;
}

ResultBytes& ResultBytes::Mode(uint16_t mode, uint8_t flag)
{
    bytes[layout::kModeFlags + (mode - 0x100)] = flag;
    return *this;
}

ResultBytes& ResultBytes::NoModes()
{
    for (int i = 0; i < 256; ++i) bytes[layout::kModeFlags + i] = 0;
    return *this;
}

ScratchFolder::ScratchFolder()
{
    char pattern[] = "/tmp/korvanek-report-XXXXXX";
    root = mkdtemp(pattern);
    chmod(root.c_str(), 0755);  // the user nobody reads it in the permission tests
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    // Folders a test made unreadable are opened up again first.
    for (auto it = std::filesystem::recursive_directory_iterator(root, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
        chmod(it->path().c_str(), 0755);
    chmod(root.c_str(), 0755);
    std::filesystem::remove_all(root, ignored);
}

std::string ScratchFolder::Write(const std::string& path, const std::vector<uint8_t>& bytes) const
{
    std::string full = Path(path);
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    std::ofstream out(full, std::ios::binary);
    out.write((const char*)bytes.data(), (std::streamsize)bytes.size());
    return full;
}

std::string ScratchFolder::Write(const std::string& path, const ResultBytes& file) const
{
    return Write(path, std::vector<uint8_t>(file.bytes.begin(), file.bytes.end()));
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

static ReportRun RunReportFrom(const std::vector<std::string>& arguments, const std::string& folder, bool asNobody,
                               const std::string* input)
{
    ScratchFolder streams;
    std::string outPath = streams.Path("out"), errPath = streams.Path("err"), inPath = "/dev/null";
    if (input != nullptr) {
        inPath = streams.Path("in");
        std::ofstream(inPath, std::ios::binary) << *input;
    }
    pid_t pid = fork();
    if (pid == 0) {
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        int in = open(inPath.c_str(), O_RDONLY);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        if (chdir(folder.c_str()) != 0) _exit(126);
        if (asNobody && getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(126);
        std::vector<char*> argv;
        argv.push_back((char*)KORVANEK_REPORT_PROGRAM);
        for (const std::string& argument : arguments) argv.push_back((char*)argument.c_str());
        argv.push_back(nullptr);
        execv(KORVANEK_REPORT_PROGRAM, argv.data());
        // A build folder that the user nobody cannot reach ends here.
        dprintf(2, "cannot run %s%s\n", KORVANEK_REPORT_PROGRAM, asNobody ? " as the user nobody" : "");
        _exit(127);
    }
    ReportRun run;
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = ReadWhole(outPath);
    run.err = ReadWhole(errPath);
    return run;
}

std::string WhyNobodyCannotRunTheReport()
{
    if (getuid() != 0) return "";
    pid_t pid = fork();
    if (pid == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
        _exit(access(KORVANEK_REPORT_PROGRAM, X_OK) == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
    if (WIFEXITED(status) && WEXITSTATUS(status) == 1)
        return std::string("the user nobody cannot reach ") + KORVANEK_REPORT_PROGRAM +
               " (a folder above it is closed to others)";
    return "root cannot become the user nobody here";
}

ReportRun RunReport(const std::vector<std::string>& arguments, const std::string& folder, bool asNobody)
{
    return RunReportFrom(arguments, folder, asNobody, nullptr);
}

ReportRun RunReportWithInput(const std::vector<std::string>& arguments, const std::string& folder,
                             const std::string& input)
{
    return RunReportFrom(arguments, folder, false, &input);
}

ReportRun RunReportOnTerminal(const std::vector<std::string>& arguments, const std::string& folder, int columns)
{
    ReportRun run;
    struct winsize size = {};
    size.ws_col = (unsigned short)columns;
    size.ws_row = 25;
    int terminal = -1;
    pid_t pid = forkpty(&terminal, nullptr, nullptr, &size);
    if (pid < 0) {
        run.err = std::string("forkpty: ") + strerror(errno);
        return run;
    }
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0) _exit(126);
        std::vector<char*> argv;
        argv.push_back((char*)KORVANEK_REPORT_PROGRAM);
        for (const std::string& argument : arguments) argv.push_back((char*)argument.c_str());
        argv.push_back(nullptr);
        execv(KORVANEK_REPORT_PROGRAM, argv.data());
        _exit(127);
    }
    char buffer[65536];
    for (ssize_t got; (got = read(terminal, buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) break;  // EIO: the program is gone and the terminal with it
        run.out.append(buffer, (size_t)got);
    }
    close(terminal);
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    for (size_t at; (at = run.out.find("\r\n")) != std::string::npos;) run.out.erase(at, 1);
    return run;
}

std::string ControlCodeFault(const std::string& text, bool allowCarriageReturn)
{
    for (size_t at = 0; at < text.size();) {
        uint8_t lead = (uint8_t)text[at];
        int length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
        if (length == 0 || at + length > text.size()) return "not UTF-8 at byte " + std::to_string(at);
        uint32_t codePoint = length == 1 ? lead : lead & (0x7F >> length);
        for (int i = 1; i < length; ++i) {
            uint8_t next = (uint8_t)text[at + i];
            if ((next & 0xC0) != 0x80) return "not UTF-8 at byte " + std::to_string(at);
            codePoint = codePoint << 6 | (next & 0x3F);
        }
        bool lineEnd = codePoint == '\n' || (allowCarriageReturn && codePoint == '\r' && at + 1 < text.size() &&
                                             text[at + 1] == '\n');
        if ((codePoint < 0x20 && !lineEnd) || (codePoint >= 0x7F && codePoint <= 0x9F))
            return "control code U+" + std::to_string(codePoint) + " at byte " + std::to_string(at);
        at += length;
    }
    return "";
}

std::string Cp437ToUtf8(const std::vector<uint8_t>& bytes)
{
    std::string text;
    for (uint8_t byte : bytes) {
        uint32_t c = kCp437Unicode[byte];
        if (c < 0x80) {
            text += (char)c;
        } else if (c < 0x800) {
            text += (char)(0xC0 | (c >> 6));
            text += (char)(0x80 | (c & 0x3F));
        } else {
            text += (char)(0xE0 | (c >> 12));
            text += (char)(0x80 | ((c >> 6) & 0x3F));
            text += (char)(0x80 | (c & 0x3F));
        }
    }
    return text;
}
