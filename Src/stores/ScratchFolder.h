// Scratch space below <data>/Temp/. The program and the service program may share one data
// folder, so each process stages its files in a folder of its own and, at start, removes
// only what no running process holds.
#pragma once

#include <string>

namespace tw {

// This process's scratch folder (<data>/Temp/p<pid>/, ending with "/"), made on first use
// and marked as held for as long as the process lives. Empty when it cannot be made.
std::wstring ScratchFolder();

// Removes every entry of <data>/Temp/ except the scratch folders of other running processes.
void EmptyTempFolder();

}  // namespace tw
