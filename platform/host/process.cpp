// Program arguments and process end on Linux.
#include "platform/process.h"
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "korvanek_version.h"
#include "platform/host/host.h"
#include "platform/host/host_streams.h"
#include "platform/host/terminal.h"

static const char* firstArgument = nullptr;

static const char kHelpText[] =
    "Pouziti: korvanek /T       test tohoto pocitace, ulozi soubor vysledku\n"
    "        korvanek SOUBOR   zobrazi soubor vysledku\n"
    "        korvanek          navod na obrazovce (take korvanek /?)\n"
    "Srovnavaci test PC pro firmu ZUT: program KORVANEK.EXE pro DOS v terminalu\n"
    "(obrazovka 80 x 25 znaku). Plati jen prvni argument.\n"
    "  --version              verze programu\n"
    "  --help                 tento text\n"
    "Navratovy kod: 0 konec, 1 malo mista na disku, 2 nelze zapsat na disk nebo\n"
    "zobrazit soubor, 3 chyba terminalu, 255 Ctrl-C nebo signal.\n"
    "Pri potizich kontaktujte autora: " KORVANEK_CONTACT_ADDRESS "\n";

int AnswerInformationOption(int argc, char** argv)
{
    if (argc < 2) return -1;
    const char* text;
    if (strcmp(argv[1], "--help") == 0) {
        text = kHelpText;
    } else if (strcmp(argv[1], "--version") == 0) {
        text = "korvanek " KORVANEK_VERSION "\n";
    } else {
        return -1;
    }
    if (fputs(text, stdout) < 0 || fflush(stdout) != 0) {
        fprintf(stderr, "korvanek: standardni vystup nelze zapsat (%s)\n", strerror(errno));
        return kPlatformFaultExitCode;
    }
    return 0;
}

bool StartHost(int argc, char** argv)
{
    firstArgument = argc > 1 ? argv[1] : nullptr;
    // Standard streams that were closed get /dev/null, so that neither the
    // terminal nor a file the program opens takes their numbers. Without
    // /dev/null a descriptor of the root directory holds the number: reads
    // and writes on it fail, which the streams pass over.
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF && open("/dev/null", O_RDWR) != fd) open("/", O_PATH);
    if (!StartTerminal()) return false;
    StartStandardStreams();
    return true;
}

bool GetFirstArgument(uint8_t* argument)
{
    size_t length = firstArgument == nullptr ? 0 : strlen(firstArgument);
    bool whole = length <= 255;
    if (!whole) length = 255;
    argument[0] = (uint8_t)length;
    if (length > 0) memcpy(argument + 1, firstArgument, length);
    return whole;
}

void ExitProcess(uint8_t exitCode)
{
    RestoreTerminal();  // the final screen, the cursor, the saved modes
    exit(exitCode);
}
