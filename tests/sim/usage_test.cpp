#include <gtest/gtest.h>
#include "platform/sim/sim_pc.h"

TEST(UsageRun, PrintsTheTextAndWaitsForOneKey)
{
    sim = SimPc{};
    sim.keyScript = {Keys({'x'})};
    RunSimulated();
    EXPECT_EQ(sim.exitCode, 0);
    ASSERT_EQ(sim.transcript.size(), 1u);
    EXPECT_EQ(SnapshotRow(sim.transcript[0], 1).substr(0, 43), "Program na srovnavaci test PC pro firmu ZUT");
}
