// The extractor program that leads every self-extracting archive: it reads the ZIP that
// follows it in its own file and unpacks it on the terminal, asking for the folder and, for
// an encrypted archive, the password.
#pragma once

namespace tw {

// Command line: [-d folder]. Exit codes: 0 unpacked, 1 failed, 2 wrong password.
int RunSelfExtractor(int argc, char** argv);

}  // namespace tw
