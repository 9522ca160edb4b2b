#pragma once
// The CPU class menu: sets selectedCpuClass and resets the screen on Enter;
// Esc ends the program with exit code 0.
void ChooseCpuClass();
void DrawCpuClassMenu();
