// The current directory of the simulated PC, with injectable faults.
#include "platform/dos_files.h"
#include "platform/common/replace_by_delete.h"
#include <string.h>
#include "platform/process.h"
#include "platform/sim/sim_pc.h"

namespace {

const uint16_t kFileNotFound = 2;
const uint16_t kAccessDenied = 5;
const uint16_t kInvalidHandle = 6;

struct OpenFileEntry {
    std::string name;
    uint32_t position;
};

std::map<FileHandle, OpenFileEntry> openFiles;
FileHandle nextHandle = 5;

// Counts the request and answers the fault it should meet, 0 for none; a
// fault that shortens a transfer answers 0 and sets *deliveredBytes. The
// name is a plain pointer: a Ctrl-C here leaves the request by longjmp.
uint16_t Request(FileRequest request, const char* name, int* deliveredBytes = nullptr)
{
    ++sim.requestCounts[request];
    if (++sim.fileRequests == sim.breakAtFileRequest) ExitProcess(255);
    if (sim.onFileRequest) sim.onFileRequest(request);
    for (FileFault& fault : sim.fileFaults) {
        if (fault.request != request || (!fault.name.empty() && fault.name != name)) continue;
        if (fault.occurrence > 0 && --fault.occurrence == 0) {
            ++sim.faultsMet;
            if (fault.deliveredBytes >= 0 && deliveredBytes) {
                *deliveredBytes = fault.deliveredBytes;
                return 0;
            }
            return fault.status;
        }
    }
    return 0;
}

const char* NameOf(FileHandle handle)
{
    auto found = openFiles.find(handle);
    return found == openFiles.end() ? "" : found->second.name.c_str();
}

// Cutting a file gives its bytes back to the disk.
void Truncate(std::vector<uint8_t>* bytes, size_t size)
{
    if (size >= bytes->size()) return;
    sim.spaceLeftBytes += (int64_t)(bytes->size() - size);
    bytes->resize(size);
}

uint16_t Attach(const std::string& name, FileHandle* handle)
{
    *handle = nextHandle++;
    openFiles[*handle] = OpenFileEntry{name, 0};
    return 0;
}

}  // namespace

void SimResetOpenFiles()
{
    openFiles.clear();
}

size_t SimOpenFileCount()
{
    return openFiles.size();
}

uint16_t DosCreateFile(const char* name, FileHandle* handle)
{
    if (uint16_t fault = Request(FileRequest::kCreate, name)) return fault;
    auto found = sim.files.find(name);
    if (found != sim.files.end()) {
        if (found->second.readOnly || found->second.isDirectory) return kAccessDenied;
        Truncate(&found->second.bytes, 0);
    } else {
        sim.files[name] = SimFile{};
    }
    return Attach(name, handle);
}

uint16_t DosOpenFile(const char* name, uint8_t accessMode, FileHandle* handle)
{
    if (uint16_t fault = Request(FileRequest::kOpen, name)) return fault;
    auto found = sim.files.find(name);
    if (found == sim.files.end()) return kFileNotFound;
    bool forWriting = accessMode != kOpenForReading;
    if ((forWriting && found->second.readOnly) || found->second.isDirectory) return kAccessDenied;
    return Attach(name, handle);
}

uint16_t DosReadFile(FileHandle handle, void* buffer, uint16_t count, uint16_t* transferred)
{
    *transferred = 0;
    ++sim.readRequestsBySize[count];
    int delivered = -1;
    if (uint16_t fault = Request(FileRequest::kRead, NameOf(handle), &delivered)) return fault;
    auto open = openFiles.find(handle);
    if (open == openFiles.end()) return kInvalidHandle;
    std::vector<uint8_t>& bytes = sim.files[open->second.name].bytes;
    uint32_t position = open->second.position;
    uint32_t available = position < bytes.size() ? (uint32_t)bytes.size() - position : 0;
    uint16_t n = available < count ? (uint16_t)available : count;
    if (delivered >= 0 && n > delivered) n = (uint16_t)delivered;
    if (n > 0) memcpy(buffer, bytes.data() + position, n);
    open->second.position += n;
    *transferred = n;
    return 0;
}

uint16_t DosWriteFile(FileHandle handle, const void* buffer, uint16_t count, uint16_t* transferred)
{
    *transferred = 0;
    ++sim.writeRequestsBySize[count];
    int delivered = -1;
    if (uint16_t fault = Request(FileRequest::kWrite, NameOf(handle), &delivered)) return fault;
    auto open = openFiles.find(handle);
    if (open == openFiles.end()) return kInvalidHandle;
    std::vector<uint8_t>& bytes = sim.files[open->second.name].bytes;
    uint32_t position = open->second.position;
    if (count == 0) {
        // DOS cuts the file at the current position on a write of 0 bytes.
        Truncate(&bytes, position);
        return 0;
    }
    int64_t growth = (int64_t)position + count - (int64_t)bytes.size();
    if (growth > sim.spaceLeftBytes && sim.fullDiskLosesWrites) {
        *transferred = count;
        return 0;
    }
    uint16_t n = count;
    if (growth > sim.spaceLeftBytes) {
        n = (uint16_t)(count - (growth - sim.spaceLeftBytes));
        ++sim.shortWrites;
    }
    if (delivered >= 0 && n > delivered) n = (uint16_t)delivered;
    if (position + n > bytes.size()) {
        sim.spaceLeftBytes -= (int64_t)(position + n - bytes.size());
        bytes.resize(position + n);
    }
    if (n > 0) memcpy(bytes.data() + position, buffer, n);
    open->second.position += n;
    *transferred = n;
    return 0;
}

uint16_t DosSeekFile(FileHandle handle, uint8_t origin, int32_t offset, uint32_t* position)
{
    if (uint16_t fault = Request(FileRequest::kSeek, NameOf(handle))) return fault;
    auto open = openFiles.find(handle);
    if (open == openFiles.end()) return kInvalidHandle;
    int64_t base = origin == 0 ? 0 : origin == 1 ? open->second.position : sim.files[open->second.name].bytes.size();
    open->second.position = (uint32_t)(base + offset);
    *position = open->second.position;
    return 0;
}

// The simulated disk holds every byte at once: a commit only meets faults.
uint16_t DosCommitFile(FileHandle handle)
{
    if (uint16_t fault = Request(FileRequest::kCommit, NameOf(handle))) return fault;
    return openFiles.count(handle) == 1 ? 0 : kInvalidHandle;
}

uint16_t DosCommitDirectory()
{
    return Request(FileRequest::kCommit, ".");
}

uint16_t DosCloseFile(FileHandle handle)
{
    if (uint16_t fault = Request(FileRequest::kClose, NameOf(handle))) return fault;
    return openFiles.erase(handle) == 1 ? 0 : kInvalidHandle;
}

uint16_t DosDeleteFile(const char* name)
{
    if (uint16_t fault = Request(FileRequest::kDelete, name)) return fault;
    auto found = sim.files.find(name);
    if (found == sim.files.end()) return kFileNotFound;
    if (found->second.readOnly || found->second.isDirectory) return kAccessDenied;
    Truncate(&found->second.bytes, 0);
    sim.files.erase(found);
    return 0;
}

uint16_t DosRenameFile(const char* from, const char* to)
{
    if (uint16_t fault = Request(FileRequest::kRename, from)) return fault;
    auto found = sim.files.find(from);
    if (found == sim.files.end() || found->second.isDirectory) return kFileNotFound;
    if (sim.files.count(to) != 0) return kAccessDenied;  // AH=56h never replaces
    SimFile file = std::move(found->second);
    sim.files.erase(found);
    sim.files[to] = std::move(file);
    // A handle open on the file follows it to its new name.
    for (auto& open : openFiles)
        if (open.second.name == from) open.second.name = to;
    return 0;
}

// The DOS way, each of its two requests one that can fail.
uint16_t DosReplaceFile(const char* from, const char* to, bool* targetDeleted)
{
    return ReplaceByDeleteAndRename(from, to, targetDeleted);
}
