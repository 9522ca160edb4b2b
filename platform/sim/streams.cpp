// Program arguments and the standard streams of the simulated PC.
#include <string.h>
#include "platform/common/line_input.h"
#include "platform/common/text_screen.h"
#include "platform/process.h"
#include "platform/sim/sim_pc.h"
#include "platform/std_streams.h"

bool GetFirstArgument(uint8_t* argument)
{
    size_t length = sim.argument.size() > 255 ? 255 : sim.argument.size();
    argument[0] = (uint8_t)length;
    memcpy(argument + 1, sim.argument.data(), length);
    return length == sim.argument.size();
}

void ConsoleEcho(uint8_t byte)
{
    ScreenTeletype(&textScreen, byte);
}

void StdOutWrite(const uint8_t* bytes, uint16_t count)
{
    if (!sim.stdoutIsConsole) {
        sim.standardOutput.insert(sim.standardOutput.end(), bytes, bytes + count);
        return;
    }
    for (uint16_t i = 0; i < count; ++i) ScreenTeletype(&textScreen, bytes[i]);
}

void SimInputWait();

int16_t StdInReadByte()
{
    if (!sim.stdinIsConsole) {
        if (sim.standardInput.empty()) {
            if (sim.stdinStaysOpen) SimInputWait();
            return -1;
        }
        uint8_t byte = sim.standardInput.front();
        sim.standardInput.erase(sim.standardInput.begin());
        return byte;
    }
    if (sim.pendingLine.empty()) {
        uint8_t line[kLineInputMax];
        int length = ReadConsoleLine(line);
        sim.pendingLine.assign(line, line + length);
        sim.pendingLine.push_back(13);
        sim.pendingLine.push_back(10);
    }
    uint8_t byte = sim.pendingLine.front();
    sim.pendingLine.erase(sim.pendingLine.begin());
    return byte;
}

int16_t StdInWaitingByte()
{
    if (!sim.stdinIsConsole) return sim.standardInput.empty() ? -1 : sim.standardInput.front();
    return sim.pendingLine.empty() ? -1 : sim.pendingLine.front();
}
