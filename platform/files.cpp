#include "platform/files.h"

static uint16_t pendingStatus;

static void NoteStatus(uint16_t status)
{
    if (status != 0) pendingStatus = status;
}

void CreateFile(File* file, const char* name)
{
    uint16_t status = DosCreateFile(name, &file->handle);
    file->isOpen = status == 0;
    NoteStatus(status);
}

void OpenFile(File* file, const char* name)
{
    uint16_t status = DosOpenFile(name, &file->handle);
    file->isOpen = status == 0;
    NoteStatus(status);
}

uint16_t ReadFile(File* file, void* buffer, uint16_t count)
{
    if (!file->isOpen) {
        NoteStatus(kFileNotOpenStatus);
        return 0;
    }
    uint16_t transferred = 0;
    uint16_t status = DosReadFile(file->handle, buffer, count, &transferred);
    NoteStatus(status);
    return status == 0 ? transferred : 0;
}

uint16_t WriteFile(File* file, const void* buffer, uint16_t count)
{
    if (!file->isOpen) {
        NoteStatus(kFileNotOpenStatus);
        return 0;
    }
    uint16_t transferred = 0;
    uint16_t status = DosWriteFile(file->handle, buffer, count, &transferred);
    if (status == 0 && transferred < count) status = kShortWriteStatus;
    NoteStatus(status);
    return status == 0 || status == kShortWriteStatus ? transferred : 0;
}

// Seeks to the end and back to where the file stood; false when a seek fails.
static bool FindSizeAndPosition(File* file, uint32_t* size, uint32_t* position)
{
    uint16_t status = DosSeekFile(file->handle, 1, 0, position);
    if (status == 0) status = DosSeekFile(file->handle, 2, 0, size);
    if (status == 0) {
        uint32_t restored;
        status = DosSeekFile(file->handle, 0, (int32_t)*position, &restored);
    }
    NoteStatus(status);
    return status == 0;
}

int32_t FileSize(File* file)
{
    if (!file->isOpen) {
        NoteStatus(kFileNotOpenStatus);
        return 0;
    }
    uint32_t size, position;
    if (!FindSizeAndPosition(file, &size, &position)) return 0;
    return (int32_t)size;
}

bool FileAtEnd(File* file)
{
    if (!file->isOpen) {
        NoteStatus(kFileNotOpenStatus);
        return false;
    }
    uint32_t size, position;
    if (!FindSizeAndPosition(file, &size, &position)) return false;
    return position >= size;
}

void CommitFile(File* file)
{
    if (!file->isOpen) {
        NoteStatus(kFileNotOpenStatus);
        return;
    }
    NoteStatus(DosCommitFile(file->handle));
}

void CommitDirectory()
{
    NoteStatus(DosCommitDirectory());
}

void CloseFile(File* file)
{
    if (!file->isOpen) {
        NoteStatus(kFileNotOpenStatus);
        return;
    }
    file->isOpen = false;
    NoteStatus(DosCloseFile(file->handle));
}

void DeleteFile(const char* name)
{
    NoteStatus(DosDeleteFile(name));
}

void RenameFile(const char* from, const char* to)
{
    NoteStatus(DosRenameFile(from, to));
}

bool ReplaceFile(const char* from, const char* to)
{
    bool targetDeleted = false;
    NoteStatus(DosReplaceFile(from, to, &targetDeleted));
    return targetDeleted;
}

uint16_t TakeFileStatus()
{
    uint16_t status = pendingStatus;
    pendingStatus = 0;
    return status;
}
