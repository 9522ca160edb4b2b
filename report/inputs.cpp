#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <string.h>
#include <unistd.h>
#include <algorithm>
#include <set>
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

bool ReadResultFile(const std::string& path, MachineRecord* record, std::string* reason)
{
    // Not blocking: a FIFO among the paths must not stop the report.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *reason = ErrorReason("nelze otevrit", errno);
        return false;
    }
    struct stat info;
    bool ok = false;
    if (fstat(fd, &info) != 0) {
        *reason = ErrorReason("nelze precist", errno);
    } else if (S_ISDIR(info.st_mode)) {
        *reason = "je adresar";
    } else if (!S_ISREG(info.st_mode)) {
        *reason = "neni soubor ani adresar";
    } else if (info.st_size != kResultFileSize) {
        *reason = WrongSize((long long)info.st_size);
    } else {
        size_t done = 0;
        while (done < kResultFileSize) {
            ssize_t got = read(fd, record->bytes + done, kResultFileSize - done);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                *reason = ErrorReason("nelze precist", errno);
                break;
            }
            if (got == 0) {
                *reason = "nelze precist (soubor se zkratil)";
                break;
            }
            done += (size_t)got;
        }
        // One more byte means the file grew since it was measured.
        uint8_t extra;
        if (done == kResultFileSize) {
            if (read(fd, &extra, 1) > 0)
                *reason = "nelze precist (soubor se zmenil)";
            else
                ok = true;
        }
    }
    close(fd);
    if (!ok) return false;
    record->path = path;
    record->device = (uint64_t)info.st_dev;
    record->inode = (uint64_t)info.st_ino;
    DecodeMachine(record);
    return true;
}

struct FoundFile {
    std::string path;
    dev_t device;
    ino_t inode;
};

// Every regular file of exactly the results file's size below a directory,
// in name order; a symbolic link to a directory is not followed (no loops).
static void SearchDirectory(const std::string& directory, std::vector<FoundFile>* found, Inputs* inputs)
{
    DIR* dir = opendir(directory.c_str());
    if (dir == nullptr) {
        inputs->skipped.push_back({SafeText(directory), ErrorReason("adresar nelze precist", errno)});
        return;
    }
    std::vector<std::string> names;
    errno = 0;
    while (dirent* entry = readdir(dir)) {
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) names.push_back(entry->d_name);
        errno = 0;
    }
    int readError = errno;
    if (readError != 0) inputs->skipped.push_back({SafeText(directory), ErrorReason("adresar nelze precist", readError)});
    std::sort(names.begin(), names.end());
    std::string prefix = directory == "/" ? directory : directory + "/";
    // Each name looked up in the open directory, not along its whole path again.
    int folder = dirfd(dir);
    for (const std::string& name : names) {
        std::string path = prefix + name;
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
        if (S_ISREG(info.st_mode) && info.st_size == kResultFileSize)
            found->push_back({path, info.st_dev, info.st_ino});
    }
    closedir(dir);
}

// Reads the files found, each one once: a file reached twice (named and
// inside a directory, or through a link) is one machine.
static void ReadFound(const std::vector<FoundFile>& found, std::set<std::pair<dev_t, ino_t>>* seen, Inputs* inputs)
{
    MachineRecord record;
    // Room for a folder's files at once, yet still growing by doubling for
    // paths named one by one.
    std::vector<MachineRecord>& machines = inputs->machines;
    if (machines.capacity() < machines.size() + found.size())
        machines.reserve(std::max(machines.size() + found.size(), 2 * machines.capacity()));
    for (const FoundFile& file : found) {
        if (!seen->insert({file.device, file.inode}).second) continue;
        std::string reason;
        if (ReadResultFile(file.path, &record, &reason))
            machines.push_back(std::move(record));  // every member is set by the next read
        else
            inputs->skipped.push_back({SafeText(file.path), reason});
    }
}

Inputs CollectInputs(const std::vector<std::string>& paths)
{
    Inputs inputs;
    std::set<std::pair<dev_t, ino_t>> seen;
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
            found.push_back({path, info.st_dev, info.st_ino});
        }
        ReadFound(found, &seen, &inputs);
    }
    return inputs;
}
