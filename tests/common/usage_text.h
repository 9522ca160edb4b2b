// The usage text as the program must print it, for the tests of all three PCs.
#pragma once
#include <string>

#ifndef KORVANEK_CONTACT_ADDRESS
#error "the tests need the contact address the program is built with"
#endif

inline const char* const kUsageLines[13] = {
    "",
    "Program na srovnavaci test PC pro firmu ZUT",
    "--------------------------------------------",
    "",
    "Pro zahajeni testovani:   KORVANEK.EXE /T",
    "Pro prohlednuti vysledku: KORVANEK.EXE soubor",
    "",
    "Pozadavky pro testovani:",
    "          PC 286, 12 MB HDD + zapis, VGA",
    "          (XMS, VESA, SVGA, NPU)",
    "",
    "Pri potizich kontaktujte autora:",
    "    " KORVANEK_CONTACT_ADDRESS,
};

// The bytes a redirected standard output gets: every line with CR LF.
inline std::string UsageTextWithCrLf()
{
    std::string bytes;
    for (const char* line : kUsageLines) bytes += std::string(line) + "\r\n";
    return bytes;
}
