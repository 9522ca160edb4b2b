// Space on the current drive.
#include "platform/drive_space.h"
#include "platform/dos/bios_dos_calls.h"

static const uint16_t kInvalidDrive = 0xFFFF;

struct DriveSpace {
    uint16_t sectorsPerCluster;  // AX, FFFFh for an invalid drive
    uint16_t freeClusters;       // BX
    uint16_t bytesPerSector;     // CX
    uint16_t totalClusters;      // DX
};

static DriveSpace GetDriveSpace()
{
    // INT 21h AH=36h, DL=0: space of the current drive
    DosRegisters regs;
    CallDos(0x3600, 0, 0, 0, &regs);
    DriveSpace space;
    space.sectorsPerCluster = regs.ax;
    space.freeClusters = regs.bx;
    space.bytesPerSector = regs.cx;
    space.totalClusters = regs.dx;
    return space;
}

static const uint32_t kLargestS32 = 0x7FFFFFFF;

// a * b, or kLargestS32 when it would be more; 32-bit arithmetic only.
static uint32_t ClampedProduct(uint32_t a, uint32_t b)
{
    if (a == 0 || b == 0) return 0;
    if (a > kLargestS32 / b) return kLargestS32;
    return a * b;
}

// Bytes of `clusters` clusters, at most 2,147,483,647 (a drive of 2 GB or
// more), as the signed 32-bit figure the program keeps.
static int32_t ClusterBytes(const DriveSpace& space, uint16_t clusters)
{
    uint32_t clusterBytes = ClampedProduct(space.sectorsPerCluster, space.bytesPerSector);
    return (int32_t)ClampedProduct(clusterBytes, clusters);
}

int32_t DriveCapacityBytes()
{
    DriveSpace space = GetDriveSpace();
    if (space.sectorsPerCluster == kInvalidDrive) return -1;
    return ClusterBytes(space, space.totalClusters);
}

int32_t DriveFreeBytes()
{
    DriveSpace space = GetDriveSpace();
    if (space.sectorsPerCluster == kInvalidDrive) return -1;
    return ClusterBytes(space, space.freeClusters);
}
