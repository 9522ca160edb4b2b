// Start-up of the Linux program.
#pragma once

// Keeps the arguments, takes the terminal and notes the standard streams.
// False, after a message on stderr, when there is no terminal.
bool StartHost(int argc, char** argv);

// --help and --version as the first argument: the text on standard output,
// with no terminal needed, and the exit code (0, or kPlatformFaultExitCode
// when standard output cannot be written). -1 for any other first argument.
int AnswerInformationOption(int argc, char** argv);
