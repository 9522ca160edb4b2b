// Start-up of the Linux program.
#pragma once

// Keeps the arguments, takes the terminal and notes the standard streams.
// False, after a message on stderr, when there is no terminal.
bool StartHost(int argc, char** argv);
