// The 32-bit multiply and divide helpers of the DOS platform, as the
// compiled code of LONGMATH.EXE calls them in DOSBox, against the host's
// arithmetic: every pair of a table of hard operands.
#include <gtest/gtest.h>
#include <unistd.h>
#include <limits>
#include "tests/dos/dosbox_runner.h"

namespace {

const char kLongMathPath[] = KORVANEK_LONGMATH_EXE;

// Zero, one, small values, powers of two, the 16-bit boundaries (a divisor
// with a high word or without), the signed limits, negative values.
const uint32_t kOperands[] = {
    0,          1,          2,          3,          10,         0x7FFF,     0x8000,
    0xFFFF,     0x10000,    0x10001,    0x40000000, 0x12345678, 0xDEADBEEF, 0x7FFFFFFF,
    0x80000000, 0x80000001, 0xFFFF0000, 0xFFFF8000, 0xFFFFFFF6, 0xFFFFFFFE, 0xFFFFFFFF,
};

struct Results {
    uint32_t unsignedProduct, signedProduct;
    uint32_t unsignedQuotient, unsignedRemainder, signedQuotient, signedRemainder;
    uint32_t registerFaults;
};

uint32_t LoadU32(const uint8_t* bytes)
{
    return (uint32_t)bytes[0] | (uint32_t)bytes[1] << 8 | (uint32_t)bytes[2] << 16 | (uint32_t)bytes[3] << 24;
}

void AppendU32(std::vector<uint8_t>* bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes->push_back((uint8_t)(value >> (8 * i)));
}

std::string Hex(uint32_t value)
{
    char text[16];
    snprintf(text, sizeof text, "%08X", value);
    return text;
}

TEST(DosLongMath, HelpersGiveTheHostsResults)
{
    if (access(kLongMathPath, R_OK) != 0) GTEST_SKIP() << kLongMathPath << " is missing: `make dos` builds it";
    std::vector<std::pair<uint32_t, uint32_t>> cases;
    Scenario scenario;
    scenario.stdinRedirected = true;
    scenario.stdoutRedirected = true;
    for (uint32_t left : kOperands) {
        for (uint32_t right : kOperands) {
            cases.push_back({left, right});
            AppendU32(&scenario.standardInput, left);
            AppendU32(&scenario.standardInput, right);
        }
    }
    DosBoxRun run = RunScenarioInDosBox(scenario, DosBoxSetupFromEnvironment(kLongMathPath, KORVANEK_FEEDER_COM));
    ASSERT_TRUE(run.completed) << run.error;
    EXPECT_EQ(run.transcript.exitCode, 0);
    const std::vector<uint8_t>& out = run.transcript.standardOutput;
    ASSERT_EQ(out.size(), cases.size() * 28);

    for (size_t i = 0; i < cases.size(); ++i) {
        const uint8_t* record = out.data() + 28 * i;
        Results got;
        uint32_t* fields = &got.unsignedProduct;
        for (int f = 0; f < 7; ++f) fields[f] = LoadU32(record + 4 * f);
        uint32_t left = cases[i].first;
        uint32_t right = cases[i].second;
        int64_t signedLeft = (int32_t)left;
        int64_t signedRight = (int32_t)right;
        std::string operands = Hex(left) + " and " + Hex(right);

        EXPECT_EQ(Hex(got.unsignedProduct), Hex(left * right)) << "unsigned " << operands;
        EXPECT_EQ(Hex(got.signedProduct), Hex((uint32_t)(signedLeft * signedRight))) << "signed " << operands;
        EXPECT_EQ(got.registerFaults, 0u) << "registers changed by " << operands;
        if (right == 0) {
            // No divide fault: the quotient is all ones, the remainder the dividend.
            EXPECT_EQ(Hex(got.unsignedQuotient), "FFFFFFFF") << operands;
            EXPECT_EQ(Hex(got.unsignedRemainder), Hex(left)) << operands;
            continue;
        }
        EXPECT_EQ(Hex(got.unsignedQuotient), Hex(left / right)) << "unsigned " << operands;
        EXPECT_EQ(Hex(got.unsignedRemainder), Hex(left % right)) << "unsigned " << operands;
        // In 64 bits, so that the signed minimum by -1 is no overflow here:
        // its quotient wraps to the signed minimum, remainder 0.
        EXPECT_EQ(Hex(got.signedQuotient), Hex((uint32_t)(signedLeft / signedRight))) << "signed " << operands;
        EXPECT_EQ(Hex(got.signedRemainder), Hex((uint32_t)(signedLeft % signedRight))) << "signed " << operands;
    }
}

}  // namespace
