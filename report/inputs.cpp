#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <string.h>
#include <unistd.h>
#include <algorithm>
#include <utility>
#include "report/report.h"

std::string ErrorCause(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR: return "neexistuje";
    case EACCES:
    case EPERM: return "pristup odepren";
    case EISDIR: return "je adresar";
    case EROFS: return "disk jen pro cteni";
    case ENOSPC: return "disk je plny";
    case EFBIG: return "soubor je prilis velky";
    case ELOOP: return "prilis mnoho symbolickych odkazu";
    case ENAMETOOLONG: return "prilis dlouhe jmeno";
    case EIO: return "chyba vstupu/vystupu";
    case EMFILE:
    case ENFILE: return "prilis mnoho otevrenych souboru";
    default: return "chyba systemu " + std::to_string(error);
    }
}

// A path that is not there is not found, as the viewer says; others fail with their cause.
static std::string ErrorReason(const char* what, int error)
{
    if (error == ENOENT || error == ENOTDIR) return "nelze nalezt";
    return std::string(what) + " (" + ErrorCause(error) + ")";
}

static std::string WrongSize(long long bytes)
{
    return "ma nespravnou velikost (" + std::to_string(bytes) + " B, ne " + std::to_string(kResultFileSize) + " B)";
}

// Reads an open results file whose fstat gave info; false with *reason set
// when it cannot be used.
static bool ReadOpenResultFile(int fd, const struct stat& info, const std::string& path, MachineRecord* record,
                               std::string* reason)
{
    if (S_ISDIR(info.st_mode)) {
        *reason = "je adresar";
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        *reason = "neni soubor ani adresar";
        return false;
    }
    if (info.st_size != kResultFileSize) {
        *reason = WrongSize((long long)info.st_size);
        return false;
    }
    // One byte more than the file holds: a regular file gives less than
    // asked for only at its end, so one read both fills the record and shows
    // that the file has not grown since it was measured (the probe for more
    // is only needed after reads that gave all they were asked for).
    uint8_t bytes[kResultFileSize + 1];
    size_t done = 0;
    bool atEnd = false;  // a read gave less than asked for
    while (done < kResultFileSize) {
        ssize_t got = read(fd, bytes + done, sizeof bytes - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            *reason = ErrorReason("nelze precist", errno);
            return false;
        }
        if (got == 0) {
            *reason = "nelze precist (soubor se zkratil)";
            return false;
        }
        atEnd = (size_t)got < sizeof bytes - done;
        done += (size_t)got;
    }
    // The file grew: whole and then some, or whole without its end seen and more after it.
    uint8_t extra;
    ssize_t more = 0;
    if (done == kResultFileSize && !atEnd) {
        do more = read(fd, &extra, 1);
        while (more < 0 && errno == EINTR);
    }
    if (done > kResultFileSize || more > 0) {
        *reason = "nelze precist (soubor se zmenil)";
        return false;
    }
    memcpy(record->bytes, bytes, kResultFileSize);
    record->path = path;
    record->device = (uint64_t)info.st_dev;
    record->inode = (uint64_t)info.st_ino;
    record->fileTime = (int64_t)info.st_mtime;
    DecodeMachine(record);
    return true;
}

// Not blocking: a FIFO among the paths must not stop the report.
static int OpenResultFile(const std::string& path) { return open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); }

bool ReadResultFile(const std::string& path, MachineRecord* record, std::string* reason)
{
    int fd = OpenResultFile(path);
    if (fd < 0) {
        *reason = ErrorReason("nelze otevrit", errno);
        return false;
    }
    struct stat info;
    bool ok = false;
    if (fstat(fd, &info) != 0)
        *reason = ErrorReason("nelze precist", errno);
    else
        ok = ReadOpenResultFile(fd, info, path, record, reason);
    close(fd);
    return ok;
}

// A file to read: named on its own (read whatever it is), or found in a
// directory (read when it is a regular file of the results file's size;
// others are passed over without a word).
struct FoundFile {
    std::string path;
    bool named;
    size_t nameAt = 0;  // where the file's own name starts in path (found in a directory)
};

// A name as the PC gives a results file: eight characters of 0-9 A-Z a-z
// . _, a dot, three more ("0V7_482_.0AE").
static bool HasResultFileName(const std::string& name)
{
    if (name.size() != 12 || name[8] != '.') return false;
    for (char c : name)
        if (!(c >= '0' && c <= '9') && !(c >= 'A' && c <= 'Z') && !(c >= 'a' && c <= 'z') && c != '.' && c != '_')
            return false;
    return true;
}

// Every regular file below a directory, in name order; a symbolic link to a
// directory is not followed (no loops). A file is only measured when it is
// read (its open descriptor gives its size): one of another size is passed
// over then, and named (skipped) when its name has the results file's form,
// so that a damaged one is never passed over silently.
static void SearchDirectory(const std::string& directory, std::vector<FoundFile>* found, Inputs* inputs)
{
    DIR* dir = opendir(directory.c_str());
    if (dir == nullptr) {
        inputs->skipped.push_back({SafeText(directory), ErrorReason("adresar nelze precist", errno)});
        return;
    }
    std::vector<std::pair<std::string, unsigned char>> names;  // and each one's type, as the directory has it
    errno = 0;
    while (dirent* entry = readdir(dir)) {
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name, entry->d_type);
        errno = 0;
    }
    int readError = errno;
    if (readError != 0) inputs->skipped.push_back({SafeText(directory), ErrorReason("adresar nelze precist", readError)});
    std::sort(names.begin(), names.end());
    std::string prefix = directory == "/" ? directory : directory + "/";
    // Each name looked up in the open directory, not along its whole path again.
    int folder = dirfd(dir);
    for (const auto& [name, type] : names) {
        std::string path = prefix + name;
        if (type == DT_REG) {
            found->push_back({path, false, prefix.size()});
            continue;
        }
        struct stat info;
        if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            inputs->skipped.push_back({SafeText(path), ErrorReason("nelze precist", errno)});
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            SearchDirectory(path, found, inputs);
            continue;
        }
        if (S_ISLNK(info.st_mode) && fstatat(folder, name.c_str(), &info, 0) != 0) continue;  // a dangling link is no file
        if (S_ISREG(info.st_mode)) found->push_back({path, false, prefix.size()});
    }
    closedir(dir);
}

// The files read so far, by device and inode: an open-addressed table
// (each file one probe or a few, and no allocation of its own).
struct SeenFiles {
    struct Slot {
        uint64_t device, inode;
        bool used;
    };
    std::vector<Slot> slots = std::vector<Slot>(1024);
    size_t count = 0;
};

// Adds a file; false when it was there already.
static bool AddSeenFile(SeenFiles* seen, uint64_t device, uint64_t inode)
{
    if (2 * (seen->count + 1) > seen->slots.size()) {
        // Kept at most half full; grown by doubling, every file placed again.
        std::vector<SeenFiles::Slot> old(seen->slots.size() * 2);
        old.swap(seen->slots);
        seen->count = 0;
        for (const SeenFiles::Slot& slot : old)
            if (slot.used) AddSeenFile(seen, slot.device, slot.inode);
    }
    size_t mask = seen->slots.size() - 1;
    for (size_t at = (size_t)((inode * 0x9E3779B97F4A7C15ull ^ device) >> 17) & mask;; at = (at + 1) & mask) {
        SeenFiles::Slot& slot = seen->slots[at];
        if (!slot.used) {
            slot = {device, inode, true};
            ++seen->count;
            return true;
        }
        if (slot.device == device && slot.inode == inode) return false;
    }
}

// Whether a directory's file is a results file by its kind and size; one
// that is not is named (skipped) when its name has the results file's form.
static bool TakeFromFolder(const FoundFile& file, const struct stat& info, Inputs* inputs)
{
    if (S_ISREG(info.st_mode) && info.st_size == kResultFileSize) return true;
    if (S_ISREG(info.st_mode) && HasResultFileName(file.path.substr(file.nameAt)))
        inputs->skipped.push_back({SafeText(file.path), WrongSize((long long)info.st_size)});
    return false;
}

// Reads the files found, each one once: a file reached twice (named and
// inside a directory, or through a link) is one machine.
static void ReadFound(const std::vector<FoundFile>& found, SeenFiles* seen, Inputs* inputs)
{
    MachineRecord record;
    // Room for a folder's files at once, yet still growing by doubling for
    // paths named one by one.
    std::vector<MachineRecord>& machines = inputs->machines;
    if (machines.capacity() < machines.size() + found.size())
        machines.reserve(std::max(machines.size() + found.size(), 2 * machines.capacity()));
    // The directory of the files in turn, held open so that each file's
    // name is looked up in it, not along its whole path.
    std::string folderPath;
    int folder = -1;
    for (const FoundFile& file : found) {
        std::string reason;
        if (file.nameAt > 0 && file.path.compare(0, file.nameAt, folderPath) != 0) {
            if (folder >= 0) close(folder);
            folderPath = file.path.substr(0, file.nameAt);
            folder = open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        }
        int fd = file.nameAt > 0 && folder >= 0
                     ? openat(folder, file.path.c_str() + file.nameAt, O_RDONLY | O_NONBLOCK | O_CLOEXEC)
                     : OpenResultFile(file.path);
        struct stat info;
        if (fd < 0) {
            int error = errno;
            if (stat(file.path.c_str(), &info) != 0) {
                // A directory's file that cannot even be looked up (a folder
                // that may be listed but not entered) is named, as the search
                // names what it cannot look up.
                inputs->skipped.push_back(
                    {SafeText(file.path), file.named ? ErrorReason("nelze otevrit", error) : ErrorReason("nelze precist", errno)});
                continue;
            }
            if (!file.named && !TakeFromFolder(file, info, inputs)) continue;
            if (!AddSeenFile(seen, (uint64_t)info.st_dev, (uint64_t)info.st_ino)) continue;
            inputs->skipped.push_back({SafeText(file.path), ErrorReason("nelze otevrit", error)});
            continue;
        }
        if (fstat(fd, &info) != 0) {
            inputs->skipped.push_back({SafeText(file.path), ErrorReason("nelze precist", errno)});
        } else if (!file.named && !TakeFromFolder(file, info, inputs)) {
            // no results file
        } else if (!AddSeenFile(seen, (uint64_t)info.st_dev, (uint64_t)info.st_ino)) {
            // read already
        } else if (ReadOpenResultFile(fd, info, file.path, &record, &reason)) {
            machines.push_back(std::move(record));  // every member is set by the next read
        } else {
            inputs->skipped.push_back({SafeText(file.path), reason});
        }
        close(fd);
    }
    if (folder >= 0) close(folder);
}

Inputs CollectInputs(const std::vector<std::string>& paths)
{
    Inputs inputs;
    SeenFiles seen;
    for (std::string path : paths) {
        struct stat info;
        if (stat(path.c_str(), &info) != 0) {
            inputs.skipped.push_back({SafeText(path), ErrorReason("nelze otevrit", errno)});
            continue;
        }
        std::vector<FoundFile> found;
        if (S_ISDIR(info.st_mode)) {
            while (path.size() > 1 && path.back() == '/') path.pop_back();
            SearchDirectory(path, &found, &inputs);
        } else {
            // A file named on its own is read whatever it is; the reader says why not.
            found.push_back({path, true});
        }
        ReadFound(found, &seen, &inputs);
    }
    return inputs;
}
