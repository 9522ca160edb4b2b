// DOS file requests by handle, in the current directory. Each function is one
// request to the system and returns its DOS error code, 0 for success.
// Device errors (write protection, drive not ready) fail with a code and
// never prompt. Ctrl-C or Ctrl-Break during a request ends the program with
// exit code 255.
#pragma once
#include <stdint.h>

typedef uint16_t FileHandle;

// INT 21h AH=3Ch, CX=0: creates the file, or truncates an existing one to
// length 0, opened for reading and writing. Never follows a symbolic link.
// On Linux a file with other names (hard links) is never truncated: this
// name is removed and a new file made in its place.
uint16_t DosCreateFile(const char* name, FileHandle* handle);

// INT 21h AH=3Dh, AL=2: opens an existing file with read and write access,
// so a read-only file or a directory cannot be opened.
uint16_t DosOpenFile(const char* name, FileHandle* handle);

// INT 21h AH=3Fh: reads up to count bytes; transferred gets what came.
uint16_t DosReadFile(FileHandle handle, void* buffer, uint16_t count, uint16_t* transferred);

// INT 21h AH=40h: writes up to count bytes; transferred gets what went out
// (less than count on a full disk, with code 0).
uint16_t DosWriteFile(FileHandle handle, const void* buffer, uint16_t count, uint16_t* transferred);

// INT 21h AH=42h: moves the file position (origin 0 start, 1 current, 2 end)
// and gives the new position.
uint16_t DosSeekFile(FileHandle handle, uint8_t origin, int32_t offset, uint32_t* position);

// INT 21h AH=68h (DOS 3.3 and later): writes what DOS holds of the file to
// the disk, its directory entry with it; a DOS without the request writes
// it at the close. On Linux fsync(2), so that the bytes are on the disk
// before the file is put under another name.
uint16_t DosCommitFile(FileHandle handle);

// INT 21h AH=0Dh (disk reset): writes every buffer DOS holds to the disk,
// those of the current directory among them. On Linux fsync(2) of the
// current directory, so that a rename in it is on the disk.
uint16_t DosCommitDirectory();

// INT 21h AH=3Eh.
uint16_t DosCloseFile(FileHandle handle);

// INT 21h AH=41h: deletes the file by name.
uint16_t DosDeleteFile(const char* name);

// INT 21h AH=56h (DS:DX the old name, ES:DI the new one): gives the file
// `from` the name `to`. Fails with access denied when a file of the new name
// exists: it never replaces one.
uint16_t DosRenameFile(const char* from, const char* to);

// Puts the file `from` in place of the file `to`, so that a complete file
// stands under one of the two names at every moment. DOS has no request for
// it: INT 21h AH=41h deletes `to` (a missing `to` is no failure), then AH=56h
// renames `from`; on Linux one rename(2) does both at once. A read-only file
// or a directory at `to` is refused. *targetDeleted tells whether `to` is
// gone: after a failure with it true, `from` holds the only copy.
uint16_t DosReplaceFile(const char* from, const char* to, bool* targetDeleted);
