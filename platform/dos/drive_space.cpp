// Space on the current drive.
#include "platform/drive_space.h"

static const uint16_t kInvalidDrive = 0xFFFF;

struct DriveSpace {
    uint16_t sectorsPerCluster;  // AX, FFFFh for an invalid drive
    uint16_t freeClusters;       // BX
    uint16_t bytesPerSector;     // CX
    uint16_t totalClusters;      // DX
};

static DriveSpace GetDriveSpace()
{
    DriveSpace space;
    uint16_t ax = 0x3600;  // INT 21h AH=36h, DL=0: space of the current drive
    uint16_t dx = 0;
    asm volatile("int $0x21"
                 : "+a"(ax), "=b"(space.freeClusters), "=c"(space.bytesPerSector), "+d"(dx)
                 :
                 : "memory");
    space.sectorsPerCluster = ax;
    space.totalClusters = dx;
    return space;
}

// Bytes of `clusters` clusters in 32-bit unsigned arithmetic, taken as a
// signed value (a drive of 2 GB or more comes out negative or wrapped).
static int32_t ClusterBytes(const DriveSpace& space, uint16_t clusters)
{
    return (int32_t)((uint32_t)space.sectorsPerCluster * space.bytesPerSector * clusters);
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
