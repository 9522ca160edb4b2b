// The current drive is the file system of the current directory.
#include "platform/drive_space.h"
#include <sys/statvfs.h>

static const uint64_t kLargestS32 = 2147483647;

static int32_t ClampBytes(uint64_t bytes)
{
    return (int32_t)(bytes > kLargestS32 ? kLargestS32 : bytes);
}

int32_t DriveCapacityBytes()
{
    struct statvfs status;
    if (statvfs(".", &status) != 0) return -1;
    return ClampBytes((uint64_t)status.f_blocks * status.f_frsize);
}

int32_t DriveFreeBytes()
{
    struct statvfs status;
    if (statvfs(".", &status) != 0) return -1;
    // The blocks an ordinary user may take, as DOS has no reserve.
    return ClampBytes((uint64_t)status.f_bavail * status.f_frsize);
}
