// Runs a scenario on the simulated PC.
#pragma once
#include "tests/common/scenario.h"

Transcript RunScenarioOnSim(const Scenario& scenario);
