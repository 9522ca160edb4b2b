// What the two compilers of the program (g++/clang for Linux and the
// simulated PC, Open Watcom's 16-bit C++ for DOS) must be told in words of
// their own. Nothing else here: the rest of the code is the C++ both accept.
#pragma once

// A function that never returns to its caller (it ends the process).
#if defined(__WATCOMC__)
#define KORVANEK_NORETURN __declspec(noreturn)
#else
#define KORVANEK_NORETURN __attribute__((noreturn))
#endif
