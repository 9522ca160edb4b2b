// Small helpers the end-to-end tests share.
#pragma once
#include <gtest/gtest.h>
#include <string>
#include "platform/sim/sim_pc.h"
#include "tests/common/scenario.h"
#include "tests/host/host_run.h"

// A scenario written inline, in the format of tests/scenarios/*.scn (file
// paths relative to that folder).
inline Scenario ScenarioFromText(const std::string& name, const std::string& text)
{
    Scenario scenario;
    std::string error;
    EXPECT_TRUE(ParseScenario(text, KORVANEK_SCENARIO_DIR, &scenario, &error)) << error;
    scenario.name = name;
    return scenario;
}

inline Scenario SharedScenario(const std::string& name)
{
    Scenario scenario;
    std::string error;
    EXPECT_TRUE(LoadScenario(std::string(KORVANEK_SCENARIO_DIR) + "/" + name + ".scn", &scenario, &error)) << error;
    return scenario;
}

// How often `part` occurs in `text`.
inline size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// The characters of a row from a column on, `count` of them.
inline std::string RowText(const Snapshot& snapshot, int row, int column = 0, int count = kScreenColumns)
{
    return SnapshotRow(snapshot, row).substr((size_t)column, (size_t)count);
}

// True when every cell of the screen is blank in light grey on black, as
// video mode 3 leaves it.
inline bool IsBlankMode3Screen(const Snapshot& snapshot)
{
    Snapshot blank = WithBlanksAsSpaces(snapshot);
    for (int i = 0; i < kScreenBytes; i += 2)
        if (blank.cells[i] != ' ' || blank.cells[i + 1] != 7) return false;
    return true;
}

// True when the screen is the one a test run that saved ends on: its first
// row names the results file, the rest is blank, the cursor at the start of
// the second row, where the shell's prompt follows.
inline bool IsSavedNameScreen(const Snapshot& snapshot, const std::string& name)
{
    Snapshot blank = WithBlanksAsSpaces(snapshot);
    std::string line = std::string(kSavedLinePrefix) + name;
    line.resize(kScreenColumns, ' ');
    if (SnapshotRow(blank, 0) != line) return false;
    for (int i = 0; i < kScreenBytes; i += 2)
        if ((i >= kScreenColumns * 2 && blank.cells[i] != ' ') || blank.cells[i + 1] != 7) return false;
    return snapshot.cursorColumn == 0 && snapshot.cursorRow == 1;
}

// The names the disk probe and the pre-check use for their scratch files.
inline void ExpectNoScratchFiles(const HostRun& run)
{
    for (const char* scratch : {"testrwd.tmp", "infiled.tmp", "outfiled.tmp"})
        EXPECT_EQ(run.transcript.files.count(scratch), 0u) << scratch << " left behind";
}

// What every run must leave as it found it: the terminal modes, a visible
// cursor, no title, no foreign cell, no alternate screen content; and no
// bell but those the PC would ring.
inline void ExpectTerminalUntouched(const HostRun& run, int bells = 0)
{
    EXPECT_EQ(run.termiosChange, "") << "terminal modes not restored";
    EXPECT_TRUE(run.cursorVisibleAtEnd) << "cursor left hidden";
    EXPECT_EQ(run.bells, bells);
    EXPECT_FALSE(run.titleSet);
    EXPECT_TRUE(run.foreignCells.empty()) << run.foreignCells.front();
}
