// An XMS driver on Linux: the available memory of the host, as much of it
// as an XMS 2 driver can report.
#include "platform/xms.h"
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

static const char kMemInfoPath[] = "/proc/meminfo";
static const uint8_t kDriverInstalled = 0x80;
static const uint32_t kLargestXmsKb = 65535;  // XMS 2 reports 16-bit KB counts
// A far pointer that marks our driver; it is only ever handed back to us.
static const uint32_t kDriverEntryPoint = 0xFFFF0000;

// The value in KB of a /proc/meminfo line "Name:   12345 kB", or -1.
static int64_t ReadMemInfoKb(const char* name)
{
    int fd = open(kMemInfoPath, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    char text[8192];
    size_t length = 0;
    for (;;) {
        ssize_t n = read(fd, text + length, sizeof text - 1 - length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        length += (size_t)n;
        if (length == sizeof text - 1) break;
    }
    close(fd);
    text[length] = 0;
    size_t nameLength = strlen(name);
    for (const char* line = text; *line != 0;) {
        if (strncmp(line, name, nameLength) == 0 && line[nameLength] == ':') {
            const char* digit = line + nameLength + 1;
            while (*digit == ' ' || *digit == '\t') ++digit;
            if (*digit < '0' || *digit > '9') return -1;
            int64_t value = 0;
            for (; *digit >= '0' && *digit <= '9'; ++digit)
                if (value < ((int64_t)1 << 50)) value = value * 10 + (*digit - '0');
            return value;
        }
        const char* end = strchr(line, '\n');
        if (end == nullptr) break;
        line = end + 1;
    }
    return -1;
}

uint8_t XmsInstallationCheck()
{
    if (access(kMemInfoPath, R_OK) != 0) return 0;
    return kDriverInstalled;
}

uint32_t XmsGetEntryPoint()
{
    return kDriverEntryPoint;
}

void XmsQueryFreeMemory(uint32_t, uint16_t* largestKb, uint16_t* totalKb)
{
    int64_t availableKb = ReadMemInfoKb("MemAvailable");
    if (availableKb < 0) availableKb = 0;  // the driver has nothing to give
    uint16_t kb = (uint16_t)(availableKb > kLargestXmsKb ? kLargestXmsKb : availableKb);
    *largestKb = kb;
    *totalKb = kb;
}
