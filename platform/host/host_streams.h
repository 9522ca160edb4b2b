// Start-up of the host's standard streams.
#pragma once

// Notes whether standard input and output are the terminal.
void StartStandardStreams();
