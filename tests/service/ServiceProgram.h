// The service program of this build, which the two-process tests start.
#pragma once

#include <string>

namespace tw::test {

inline std::string BuiltServiceProgram() {
#ifdef TW_SERVICE_PROGRAM
    return TW_SERVICE_PROGRAM;
#else
    return {};
#endif
}

}  // namespace tw::test
