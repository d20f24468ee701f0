#pragma once

// Ends the program that the live benchmarks started, as the program ends at quit: the application object with its
// controller and threads first, then the main window. Called by the benchmarks' entry before the QApplication goes.
void endBenchProgram();
