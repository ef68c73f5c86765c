// Archives that turn their own names or sizes against the extraction, in both formats: entry
// names that meet the temporary names of others, and a small archive that expands beyond the
// free space the disk must keep.
#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <functional>

#include "kit/KitTestFiles.h"
#include "kit/archives/TarGzArchive.h"
#include "kit/archives/ZipArchive.h"

namespace fs = std::filesystem;
using namespace tw;
using namespace tw::test;

namespace {

// Writes the archive of (name, content) entries, where the content is a Python expression.
using ArchiveMaker = std::function<void(const fs::path&, const std::vector<std::pair<std::string, std::string>>&)>;
// Extracts with the margin; true when it succeeded.
using Extractor =
    std::function<bool(const fs::path& archive, const fs::path& folder, std::uint64_t margin, std::string& error)>;

// One archive format under test: a name for the trace, the file extension, a writer run through
// Python and an extractor that uses this library's class with a free-space margin.
struct Format {
    const char* name;
    const char* extension;
    ArchiveMaker make;
    Extractor extract;
};

// Builds a Python list literal of (name, content) tuples, with each name in single quotes and each
// content pasted in as written, so content must be a bytes expression: {{"a", "b'x'"}} gives
// [('a', b'x'),].
std::string PythonEntries(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string list = "[";
    for (const auto& [name, content] : entries) list += "('" + name + "', " + content + "),";
    return list + "]";
}

// Both formats are returned in a fixed order, so each test runs the same steps first on zip and
// then on tar.gz.
std::vector<Format> Formats() {
    return {
        {"zip", ".zip",
         [](const fs::path& archive, const auto& entries) {
             // A Python script that fails fails the test, but ASSERT inside this void lambda
             // returns only from the lambda, not from the test.
             ASSERT_EQ(RunPython("import zipfile\n"
                                 "z = zipfile.ZipFile('" +
                                 archive.string() +
                                 "', 'w', zipfile.ZIP_DEFLATED)\n"
                                 "for n, d in " +
                                 PythonEntries(entries) +
                                 ": z.writestr(n, d)\n"
                                 "z.close()\n"),
                       0);
         },
         [](const fs::path& archive, const fs::path& folder, std::uint64_t margin, std::string& error) {
             ZipArchive zip;
             zip.SetFreeSpaceMargin(margin);
             // ExtractTo returns a negative count on failure, so only a count of zero or more
             // counts as success; LastError is copied out whether or not it failed.
             const bool ok = zip.Open(archive, true) && zip.ExtractTo(folder) >= 0;
             error = zip.LastError();
             return ok;
         }},
        {"tar.gz", ".tar.gz",
         [](const fs::path& archive, const auto& entries) {
             // Python's addfile reads exactly i.size bytes from the stream, so the size is set
             // from the content first, or the entry would be written empty.
             ASSERT_EQ(RunPython("import io, tarfile\n"
                                 "t = tarfile.open('" +
                                 archive.string() +
                                 "', 'w:gz', format=tarfile.GNU_FORMAT)\n"
                                 "for n, d in " +
                                 PythonEntries(entries) +
                                 ":\n"
                                 "    i = tarfile.TarInfo(n); i.size = len(d); t.addfile(i, io.BytesIO(d))\n"
                                 "t.close()\n"),
                       0);
         },
         [](const fs::path& archive, const fs::path& folder, std::uint64_t margin, std::string& error) {
             TarGzArchive tar;
             tar.SetFreeSpaceMargin(margin);
             // The tar class takes the archive path in ExtractTo itself and has no separate Open
             // step.
             const bool ok = tar.ExtractTo(archive, folder);
             error = tar.LastError();
             return ok;
         }},
    };
}

// Gives the space an unprivileged process may use: f_bavail blocks times f_frsize bytes, so
// 1,000,000 blocks of 4096 bytes give 4,096,000,000.
std::uint64_t FreeBytes(const fs::path& folder) {
    struct statvfs space {};
    EXPECT_EQ(::statvfs(folder.c_str(), &space), 0);
    return static_cast<std::uint64_t>(space.f_bavail) * space.f_frsize;
}

// Entry names end in .twpart or start with .twstage-000000, names that the extraction's own
// temporary files may also use. Each entry must still come out as its own file with its own
// content.
TEST(HostileExtraction, EntriesNamedLikeTemporaryFilesAreAllKept) {
    for (const Format& format : Formats()) {
        SCOPED_TRACE(format.name);
        TempDir tmp;
        const fs::path archive = tmp.path() / (std::string("names") + format.extension);
        format.make(archive, {{"a.twpart", "b'first'"},
                              {"a", "b'second'"},
                              {"sub/b.sql.twpart", "b'third'"},
                              {"sub/b.sql", "b'fourth'"},
                              {".twstage-000000/c", "b'fifth'"}});
        std::string error;
        // A margin of 0 asks for no free space to be left, so only the names are tested here.
        ASSERT_TRUE(format.extract(archive, tmp.path() / "out", 0, error)) << error;
        EXPECT_EQ(ReadTree(tmp.path() / "out"), (std::map<std::string, std::string>{{"a.twpart", "first"},
                                                                                    {"a", "second"},
                                                                                    {"sub/b.sql.twpart", "third"},
                                                                                    {"sub/b.sql", "fourth"},
                                                                                    {".twstage-000000/c", "fifth"}}));
        // Only the entries: no staging folder is left beside them.
        EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path() / "out"), fs::directory_iterator()), 4);
    }
}

TEST(HostileExtraction, ABombStopsAtTheFreeSpaceMarginAndLeavesNothing) {
    // 48 MiB, 50,331,648 bytes, of zeros. They compress below 1 MiB, so the archive is small and
    // the expanded output is large.
    constexpr std::uint64_t kExpanded = 48ull << 20;
    for (const Format& format : Formats()) {
        SCOPED_TRACE(format.name);
        TempDir tmp;
        const fs::path archive = tmp.path() / (std::string("bomb") + format.extension);
        format.make(archive,
                    {{"first.sql", "b'SELECT 1;'"}, {"deep/zeros.sql", "bytes(" + std::to_string(kExpanded) + ")"}});
        EXPECT_LT(fs::file_size(archive), 1u << 20);
        // A margin that leaves room for an eighth of the expanded bytes: other programs may free
        // some space meanwhile, never enough to let the whole through.
        const std::uint64_t free = FreeBytes(tmp.path());
        ASSERT_GT(free, kExpanded);
        // With 10 GiB free, the margin is 10 GiB minus 6 MiB. Extraction must stop once about 6 of
        // the 48 MiB are written.
        const std::uint64_t margin = free - kExpanded / 8;
        std::string error;
        EXPECT_FALSE(format.extract(archive, tmp.path() / "out", margin, error));
        EXPECT_NE(error.find("free on the disk"), std::string::npos) << error;
        // A target folder that the failed extraction created itself is removed again.
        EXPECT_FALSE(fs::exists(tmp.path() / "out"));
        // An existing folder keeps what it held, and only that.
        fs::create_directories(tmp.path() / "kept");
        WriteFileBytes(tmp.path() / "kept" / "mine.sql", "keep");
        // The same archive fails again, this time into a folder that already exists, and the error
        // string is overwritten.
        EXPECT_FALSE(format.extract(archive, tmp.path() / "kept", margin, error));
        EXPECT_EQ(ReadTree(tmp.path() / "kept"), (std::map<std::string, std::string>{{"mine.sql", "keep"}}));
        EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path() / "kept"), fs::directory_iterator()), 1);
        // With room above the margin it unpacks whole.
        ASSERT_TRUE(format.extract(archive, tmp.path() / "out", 0, error)) << error;
        EXPECT_EQ(fs::file_size(tmp.path() / "out" / "deep" / "zeros.sql"), kExpanded);
    }
}

}  // namespace
