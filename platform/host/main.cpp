// KORVANEK on a Linux terminal.
#include "app/program.h"
#include "platform/host/host.h"
#include "platform/host/terminal.h"

int main(int argc, char** argv)
{
    int answered = AnswerInformationOption(argc, argv);
    if (answered >= 0) return answered;
    if (!StartHost(argc, argv)) return kPlatformFaultExitCode;
    RunProgram();
}
