#include "platform/keyboard.h"
#include "platform/sim/sim_pc.h"

void SimKeyWait();

// A program that asks this many times in a row without a key is waiting.
static const int kWaitPolls = 8;

bool KeyboardCheck()
{
    if (!sim.keyQueue.empty()) return true;
    if (++sim.emptyChecks >= kWaitPolls) SimKeyWait();
    return !sim.keyQueue.empty();
}

uint16_t KeyboardRead()
{
    while (sim.keyQueue.empty()) SimKeyWait();
    sim.emptyChecks = 0;
    BiosKey key = sim.keyQueue.front();
    sim.keyQueue.erase(sim.keyQueue.begin());
    return key;
}
