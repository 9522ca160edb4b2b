#include "tests/dos/fat_image.h"
#include <string.h>
#include <fstream>
#include <sstream>

namespace {

// 34 cylinders of 16 heads and 63 sectors of 512 bytes; the partition starts
// at the second track, as DOS puts it.
const int kSectorBytes = 512, kSectorsPerTrack = 63, kHeads = 16, kCylinders = 34;
const int kTotalSectors = kSectorsPerTrack * kHeads * kCylinders;
const int kPartitionStart = kSectorsPerTrack;
const int kPartitionSectors = kTotalSectors - kPartitionStart;
// FAT16 with 2 KB clusters: 8,527 clusters, 17.4 MB free when empty.
const int kSectorsPerCluster = 4, kReservedSectors = 1, kFatCount = 2, kRootEntries = 512, kFatSectors = 34;
const int kRootSectors = kRootEntries * 32 / kSectorBytes;
const int kFatStart = kPartitionStart + kReservedSectors;
const int kRootStart = kFatStart + kFatCount * kFatSectors;
const int kDataStart = kRootStart + kRootSectors;
const int kClusterBytes = kSectorsPerCluster * kSectorBytes;
const int kClusters = (kTotalSectors - kDataStart) / kSectorsPerCluster;
const uint8_t kReadOnlyAttribute = 0x01, kVolumeAttribute = 0x08, kDirectoryAttribute = 0x10;

void Put16(std::vector<uint8_t>& image, size_t at, uint16_t value)
{
    image[at] = (uint8_t)value;
    image[at + 1] = (uint8_t)(value >> 8);
}

void Put32(std::vector<uint8_t>& image, size_t at, uint32_t value)
{
    Put16(image, at, (uint16_t)value);
    Put16(image, at + 2, (uint16_t)(value >> 16));
}

uint16_t Get16(const std::vector<uint8_t>& image, size_t at)
{
    return (uint16_t)(image[at] | image[at + 1] << 8);
}

uint32_t Get32(const std::vector<uint8_t>& image, size_t at)
{
    return Get16(image, at) | (uint32_t)Get16(image, at + 2) << 16;
}

size_t SectorAt(int sector)
{
    return (size_t)sector * kSectorBytes;
}

size_t ClusterAt(uint32_t cluster)
{
    return SectorAt(kDataStart + (int)(cluster - 2) * kSectorsPerCluster);
}

// The 11 bytes of a directory entry's name: base and extension, upper case,
// padded with spaces.
bool DirectoryName(const std::string& name, char out[11])
{
    size_t dot = name.find('.');
    std::string base = name.substr(0, dot), extension = dot == std::string::npos ? "" : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || extension.size() > 3) return false;
    memset(out, ' ', 11);
    for (size_t i = 0; i < base.size(); ++i) out[i] = (char)toupper((unsigned char)base[i]);
    for (size_t i = 0; i < extension.size(); ++i) out[8 + i] = (char)toupper((unsigned char)extension[i]);
    return true;
}

}  // namespace

const char kFatImageGeometry[] = "512,63,16,34";

bool MakeFatImage(const std::string& path, const std::vector<ScenarioFile>& files, std::string* error)
{
    static_assert(kClusters >= 4085 && (kClusters + 2) * 2 <= kFatSectors * kSectorBytes, "a FAT16 that fits its FAT");
    std::vector<uint8_t> image((size_t)kTotalSectors * kSectorBytes);

    // Master boot record: one active FAT16 partition (type 06h).
    size_t entry = 0x1BE;
    image[entry] = 0x80;
    image[entry + 1] = 1;  // start: head 1, sector 1, cylinder 0
    image[entry + 2] = 1;
    image[entry + 3] = 0;
    image[entry + 4] = 0x06;
    image[entry + 5] = kHeads - 1;  // end: the last head, sector and cylinder
    image[entry + 6] = (uint8_t)(kSectorsPerTrack | ((kCylinders - 1) >> 8) << 6);
    image[entry + 7] = (uint8_t)(kCylinders - 1);
    Put32(image, entry + 8, kPartitionStart);
    Put32(image, entry + 12, kPartitionSectors);
    Put16(image, 510, 0xAA55);

    // Boot sector with the BIOS parameter block.
    size_t boot = SectorAt(kPartitionStart);
    const uint8_t jump[3] = {0xEB, 0x3C, 0x90};
    memcpy(&image[boot], jump, 3);
    memcpy(&image[boot + 3], "KORVANEK", 8);
    Put16(image, boot + 11, kSectorBytes);
    image[boot + 13] = kSectorsPerCluster;
    Put16(image, boot + 14, kReservedSectors);
    image[boot + 16] = kFatCount;
    Put16(image, boot + 17, kRootEntries);
    Put16(image, boot + 19, kPartitionSectors);
    image[boot + 21] = 0xF8;
    Put16(image, boot + 22, kFatSectors);
    Put16(image, boot + 24, kSectorsPerTrack);
    Put16(image, boot + 26, kHeads);
    Put32(image, boot + 28, kPartitionStart);
    image[boot + 36] = 0x80;
    image[boot + 38] = 0x29;
    Put32(image, boot + 39, 0x4B4F5256);
    memcpy(&image[boot + 43], "NO NAME    FAT16   ", 19);
    Put16(image, boot + 510, 0xAA55);

    // Each file in clusters of its own, one after another.
    std::vector<uint16_t> fat(kClusters + 2, 0);
    fat[0] = 0xFFF8;
    fat[1] = 0xFFFF;
    uint32_t nextCluster = 2;
    size_t directory = SectorAt(kRootStart);
    for (const ScenarioFile& file : files) {
        char name[11];
        if (!DirectoryName(file.name, name)) {
            *error = "'" + file.name + "' is not an 8.3 name";
            return false;
        }
        uint32_t clusters = (uint32_t)((file.bytes.size() + kClusterBytes - 1) / kClusterBytes);
        if (nextCluster + clusters > (uint32_t)kClusters + 2 || directory >= SectorAt(kDataStart)) {
            *error = "the files do not fit the image";
            return false;
        }
        memcpy(&image[directory], name, 11);
        image[directory + 11] = file.readOnly ? kReadOnlyAttribute : 0;
        Put16(image, directory + 26, (uint16_t)(clusters > 0 ? nextCluster : 0));
        Put32(image, directory + 28, (uint32_t)file.bytes.size());
        directory += 32;
        if (!file.bytes.empty()) memcpy(&image[ClusterAt(nextCluster)], file.bytes.data(), file.bytes.size());
        for (uint32_t i = 0; i < clusters; ++i, ++nextCluster)
            fat[nextCluster] = (uint16_t)(i + 1 == clusters ? 0xFFFF : nextCluster + 1);
    }
    for (int copy = 0; copy < kFatCount; ++copy)
        for (size_t i = 0; i < fat.size(); ++i) Put16(image, SectorAt(kFatStart + copy * kFatSectors) + 2 * i, fat[i]);

    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write((const char*)image.data(), (std::streamsize)image.size());
    if (!out) *error = "cannot write " + path;
    return (bool)out;
}

bool ReadFatImage(const std::string& path, std::map<std::string, std::vector<uint8_t>>* files, std::string* error)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string bytes = text.str();
    if (bytes.size() != (size_t)kTotalSectors * kSectorBytes) {
        *error = path + " is not the image the harness made";
        return false;
    }
    std::vector<uint8_t> image(bytes.begin(), bytes.end());
    for (size_t entry = SectorAt(kRootStart); entry < SectorAt(kDataStart); entry += 32) {
        if (image[entry] == 0x00) break;  // no entry after this one
        uint8_t attributes = image[entry + 11];
        if (image[entry] == 0xE5 || (attributes & (kVolumeAttribute | kDirectoryAttribute))) continue;
        std::string base((const char*)&image[entry], 8), extension((const char*)&image[entry + 8], 3);
        base.erase(base.find_last_not_of(' ') + 1);
        extension.erase(extension.find_last_not_of(' ') + 1);
        std::string name = extension.empty() ? base : base + "." + extension;
        uint32_t size = Get32(image, entry + 28);
        std::vector<uint8_t> content;
        uint32_t cluster = Get16(image, entry + 26);
        for (int guard = 0; content.size() < size && cluster >= 2 && cluster < (uint32_t)kClusters + 2; ++guard) {
            if (guard > kClusters) {
                *error = name + ": its cluster chain loops";
                return false;
            }
            content.insert(content.end(), image.begin() + (long)ClusterAt(cluster),
                           image.begin() + (long)(ClusterAt(cluster) + kClusterBytes));
            cluster = Get16(image, SectorAt(kFatStart) + 2 * cluster);
        }
        if (content.size() < size) {
            *error = name + ": its clusters hold less than its size";
            return false;
        }
        content.resize(size);
        (*files)[name] = content;
    }
    return true;
}
