// Starting the program when the user logs on: an XDG autostart entry that runs this
// executable.
#pragma once

#include <filesystem>
#include <string>

namespace tw {

// ConfigFolder()/autostart/tarnwell.desktop.
std::filesystem::path AutostartFilePath();

// The Exec= value that runs `program` with no argument: the path quoted and escaped as a
// desktop entry requires, so that spaces, quotes, "$" or "%" in it stay part of the path.
std::string DesktopExecValue(const std::filesystem::path& program);

// Writes (on = 1) or removes (any other value) the autostart entry for `program`. 1 done, 0 on
// failure.
int WriteRunAtLogon(int on, const std::filesystem::path& program, const std::filesystem::path& entryFile);

}  // namespace tw

// The autostart entry for the running executable. 1 done, 0 on failure.
int SetRunAtLogon(int on);
