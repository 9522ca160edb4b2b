// Preloaded into the Linux program: the current drive reports 1 MB free, as
// a nearly full disk would.
#include <string.h>
#include <sys/statvfs.h>

extern "C" int statvfs(const char* path, struct statvfs* status)
{
    (void)path;
    memset(status, 0, sizeof *status);
    status->f_bsize = 4096;
    status->f_frsize = 4096;
    status->f_blocks = 262144; // 1 GB
    status->f_bfree = 256;     // 1 MB
    status->f_bavail = 256;
    status->f_namemax = 255;
    return 0;
}
