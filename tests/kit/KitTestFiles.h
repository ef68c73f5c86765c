// Small helpers shared by the kit tests: a folder tree of sample files and hostile archives
// made with Python's own archive modules (an independent writer).
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "support/TestSupport.h"

namespace tw::test {

// Relative path -> content of the sample tree: nested folders, a non-ASCII name, an empty
// file and a file larger than one copy block.
inline std::map<std::string, std::string> SampleFiles() {
    std::string big;
    for (int i = 0; i < 30000; ++i) big += "INSERT INTO t VALUES (" + std::to_string(i * 7919 % 100003) + ");\n";
    return {{"a.sql", "CREATE TABLE t (id INT);\n"},
            {"sub/deeper/b.sql", big},
            {"sub/\xC3\xA9t\xC3\xA9 \xE6\x97\xA5.sql", "-- non-ASCII name\n"},
            {"empty.sql", ""}};
}

inline void WriteTree(const std::filesystem::path& root, const std::map<std::string, std::string>& files) {
    for (const auto& [name, content] : files) {
        std::filesystem::create_directories((root / name).parent_path());
        WriteFileBytes(root / name, content);
    }
}

// Every regular file below root, by relative path.
inline std::map<std::string, std::string> ReadTree(const std::filesystem::path& root) {
    std::map<std::string, std::string> files;
    if (!std::filesystem::exists(root)) return files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        if (e.is_regular_file()) files[e.path().lexically_relative(root).generic_string()] = ReadFileBytes(e.path());
    return files;
}

inline int RunPython(const std::string& script, std::string* out = nullptr) {
    return RunCommand({"/usr/bin/python3", "-c", script}, out);
}

// The extractor the build puts beside the test programs as "resource.dll".
inline std::filesystem::path FindExtractor() {
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
    for (; !dir.empty() && dir != dir.root_path(); dir = dir.parent_path())
        if (std::filesystem::exists(dir / "resource.dll")) return dir / "resource.dll";
    return {};
}

}  // namespace tw::test
