// The scratch files of a test run ("testrwd.tmp", "infiled.tmp",
// "outfiled.tmp", and "results.tmp" for a results file on its way) that
// this process made and has not yet deleted or renamed away, so that
// SIGTERM and SIGHUP can remove them. Other names are passed over. Fixed
// storage, no locks: the end-signal handler reads it.
#pragma once

// Called before the file is made, so that a signal during the request
// still finds it; ForgetCreatedFile undoes it when the request fails.
void NoteFileCreated(const char* name);
// The file is gone from that name: deleted, or renamed to another name.
// Called after the request.
void ForgetCreatedFile(const char* name);
// Unlinks every file noted and not forgotten. Async-signal-safe.
void RemoveCreatedScratchFiles();
