// Quiet mode: while it is on, the generator and the scheme file code ask no
// questions and show no errors. It is on once the program has generated
// (the flag only ever goes from off to on) or when the command line asks for
// a batch run.
#pragma once

#include <string>
#include <vector>

void SetQuietMode(bool quiet);
bool IsQuietMode();

// The program's arguments (without the program name), kept for IsQuietMode.
void SetCommandLineArguments(std::vector<std::string> arguments);
