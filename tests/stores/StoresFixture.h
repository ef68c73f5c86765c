// A fresh data folder per test, with the program-wide lists emptied, for the store tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/program/ProgramGlobals.h"
#include "core/program/TaskTable.h"
#include "core/xml/EncryptedXmlDocument.h"
#include "platform/PathText.h"
#include "support/TestSupport.h"

namespace tw::test {

// The base folders (documents, all-users root) are asked once per process: a test program
// that uses them points them at a private folder with a global of this type, made before any
// test runs.
struct PrivateBaseFolders {
    PrivateBaseFolders() {
        const std::string home = (root.path() / "home").string();
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root.path() / "config").string().c_str(), 1);
        ::setenv("XDG_DOCUMENTS_DIR", (home + "/Documents").c_str(), 1);
        ::setenv("TW_SHARED_ROOT", (root.path() / "shared").string().c_str(), 1);
    }
    TempDir root;
};

class StoresTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A test may set up again for a second case: each gets a data folder of its own.
        g_DataFolder = PathToWide(temp_.path()) + L"/data" + std::to_wstring(setups_++) + L"/";
        // The task manager takes its role in the runtime folder: tests running side by side
        // must not share it.
        std::filesystem::create_directories(temp_.path() / "run");
        std::filesystem::permissions(temp_.path() / "run", std::filesystem::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", (temp_.path() / "run").c_str(), 1);
        for (const char* sub : {"Logs", "History", "Temp"}) std::filesystem::create_directories(Data(sub));
        ReplaceOptions(TOptions{});
        {
            const std::lock_guard lock(g_ErrorReportsLock);
            g_ErrorReports.clear();
        }
        {
            const std::lock_guard lock(g_ConnectionsLock);
            g_Connections.clear();
        }
        {
            const std::lock_guard lock(g_TaskLogSetsLock);
            g_TaskLogSets.clear();
        }
        InitTaskTable();
    }

    void TearDown() override { DestroyTaskTable(); }

    std::filesystem::path Data(const std::string& relative) const { return WideToPath(g_DataFolder) / relative; }
    std::wstring DataW(const std::string& relative) const { return PathToWide(Data(relative)); }

    TempDir temp_;
    int setups_ = 0;
};

// Loads a store file and returns its XML text (empty when it does not load).
inline std::wstring StoreXml(const std::wstring& path, const std::wstring& root) {
    CEncryptedXmlDocument doc;
    if (doc.Load(path, StorePassword(), root) != 0) return {};
    std::wstring xml;
    doc.GetXml(xml);
    return xml;
}

// Builds a store file from XML-like construction steps done by the caller on a new document.
template <class Fill>
void WriteStore(const std::wstring& path, const std::wstring& root, Fill fill) {
    CEncryptedXmlDocument doc;
    doc.NewDocument(root);
    fill(doc);
    ASSERT_EQ(doc.Save(path, StorePassword()), 0);
}

inline int CountOf(const std::wstring& haystack, const std::wstring& needle) {
    int n = 0;
    for (auto at = haystack.find(needle); at != std::wstring::npos; at = haystack.find(needle, at + needle.size())) ++n;
    return n;
}

}  // namespace tw::test
