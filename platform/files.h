// The program's file layer over the DOS requests, the same on every target.
// Every operation leaves a status: a failure overwrites the pending status,
// a success leaves it as it was; TakeFileStatus returns it and clears it.
// An operation on a file that is not open transfers nothing and fails.
#pragma once
#include <stdint.h>
#include "platform/dos_files.h"

struct File {
    FileHandle handle;
    bool isOpen;
};

// Status of a write that stored fewer bytes than asked (a full disk).
const uint16_t kShortWriteStatus = 101;
// Status of an operation on a file that is not open.
const uint16_t kFileNotOpenStatus = 103;

void CreateFile(File* file, const char* name);
void OpenFile(File* file, const char* name);
uint16_t ReadFile(File* file, void* buffer, uint16_t count);
uint16_t WriteFile(File* file, const void* buffer, uint16_t count);
// The file's size in bytes (seek to the end and back); 0 when not open.
int32_t FileSize(File* file);
// True when the position is at the size; false for a file that is not open.
bool FileAtEnd(File* file);
// Puts what the file holds on the disk (DosCommitFile).
void CommitFile(File* file);
// Puts the current directory's entries on the disk (DosCommitDirectory).
void CommitDirectory();
void CloseFile(File* file);
void DeleteFile(const char* name);
// Renames `from` to `to`; fails when a file of the new name exists.
void RenameFile(const char* from, const char* to);
// Puts `from` in place of the file `to` (DosReplaceFile); true when `to` is
// gone, so that after a failure `from` holds the only copy.
bool ReplaceFile(const char* from, const char* to);
uint16_t TakeFileStatus();
