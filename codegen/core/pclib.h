// The p-code library reader: loads from the .lpp libraries exactly the
// modules that define names the program still needs, in passes until a pass
// loads nothing.
#pragma once

#include <string>
#include <vector>

// Reads every directory, then loads the wanted modules (wantName) through
// readLibraryModule. Messages: 140 (library cannot be opened, silent in
// function-list mode), 300 (directory cut short), 3800 (malformed directory).
void loadLibraries(const std::vector<std::string> &libraryFiles);
