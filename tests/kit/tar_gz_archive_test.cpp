/*
 * Tests the tar.gz writer and extractor against the system tar and gzip tools. A folder written by
 * WriteFolder lists under tar with one owner-only entry per file and extracts back to the same
 * tree. Hostile members written with Python's tarfile make extraction fail with a Refused error,
 * and a plain gzip stream is not taken for a tar archive. GunzipFile is checked on a whole gzip
 * file, a truncated one and a file that is not gzip at all; neither output nor a partial file may
 * remain.
 */
#include "kit/archives/TarGzArchive.h"

#include <gtest/gtest.h>

#include <clocale>
#include <sstream>

#include "kit/KitTestFiles.h"
#include "kit/archives/GzipFile.h"

namespace fs = std::filesystem;
using namespace tw;
using namespace tw::test;

namespace {

TEST(TarGzArchive, RoundTripsAndTarListsIt) {
    TempDir tmp;
    const auto files = SampleFiles();
    WriteTree(tmp.path() / "src", files);
    const fs::path archive = tmp.path() / "x.tar.gz";
    TarGzArchive tar;
    ASSERT_TRUE(tar.WriteFolder(tmp.path() / "src", archive)) << tar.LastError();

    std::string listing;
    ASSERT_EQ(RunCommand({"tar", "-tvzf", archive.string()}, &listing), 0);
    for (const auto& [name, content] : files) EXPECT_NE(listing.find(name), std::string::npos) << name;
    // Every entry is its owner's only, as the backups are: tar unpacks them so.
    std::istringstream lines(listing);
    std::size_t entries = 0;
    // tar -tv prints the mode first, and rfind(prefix, 0) == 0 tests that the line starts with it:
    // a regular file, readable and writable by its owner only. Each line counts as one entry.
    for (std::string line; std::getline(lines, line); ++entries) EXPECT_EQ(line.rfind("-rw------- ", 0), 0u) << line;
    EXPECT_EQ(entries, files.size());

    ASSERT_TRUE(tar.ExtractTo(archive, tmp.path() / "out")) << tar.LastError();
    EXPECT_EQ(ReadTree(tmp.path() / "out"), files);
    // Names beyond ASCII pass although the process stays in the "C" locale: other threads may
    // read it, so the archive code never changes it.
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
}

// Hostile archives written by Python's tarfile: the archive is refused whole and nothing is
// written, not even the harmless entry before the bad one.
TEST(TarGzArchive, RefusesEntriesThatLeaveTheFolderLinksAndDevices) {
    struct Case {
        const char* name;
        const char* member;  // Python code setting up TarInfo `i`
    };
    const Case cases[] = {
        {"parent", "i = tarfile.TarInfo('../evil.sql'); data = b'evil'"},
        {"nested-parent", "i = tarfile.TarInfo('a/../../evil.sql'); data = b'evil'"},
        {"absolute", "i = tarfile.TarInfo('/tmp/evil.sql'); data = b'evil'"},
        {"symlink",
         "i = tarfile.TarInfo('link.sql'); i.type = tarfile.SYMTYPE; i.linkname = '/etc/passwd'; data = None"},
        {"hardlink", "i = tarfile.TarInfo('hard.sql'); i.type = tarfile.LNKTYPE; i.linkname = 'good.sql'; data = None"},
        {"device", "i = tarfile.TarInfo('dev'); i.type = tarfile.CHRTYPE; i.devmajor = 1; i.devminor = 3; data = None"},
        {"fifo", "i = tarfile.TarInfo('fifo'); i.type = tarfile.FIFOTYPE; data = None"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        const fs::path archive = tmp.path() / "evil.tar.gz";
        // When data is None the member has no content, as for links, devices and fifos, so the
        // size is set only when there is data.
        const std::string script = std::string("import io, tarfile\n") + "t = tarfile.open('" + archive.string() +
                                   "', 'w:gz', format=tarfile.GNU_FORMAT)\n"
                                   "g = tarfile.TarInfo('good.sql'); g.size = 4; t.addfile(g, io.BytesIO(b'fine'))\n" +
                                   c.member + "\n" +
                                   "if data is not None: i.size = len(data)\n"
                                   "t.addfile(i, io.BytesIO(data) if data is not None else None)\n"
                                   "t.close()\n";
        ASSERT_EQ(RunPython(script), 0);
        TarGzArchive tar;
        // The target sits two levels down, so ../evil.sql or a/../../evil.sql would land in out,
        // where ReadTree would see it.
        EXPECT_FALSE(tar.ExtractTo(archive, tmp.path() / "out" / "in"));
        EXPECT_NE(tar.LastError().find("Refused"), std::string::npos) << tar.LastError();
        EXPECT_TRUE(ReadTree(tmp.path() / "out").empty());
        // One level higher, beside the archive, must stay empty of the file as well.
        EXPECT_FALSE(fs::exists(tmp.path() / "evil.sql"));
    }
}

TEST(TarGzArchive, PlainGzipIsNoTarArchive) {
    TempDir tmp;
    WriteFileBytes(tmp.path() / "d.sql", "SELECT 1;\n");
    // gzip -k keeps d.sql beside the new d.sql.gz. That single member decompresses fine but holds
    // no tar header, so ExtractTo must fail.
    ASSERT_EQ(RunCommand({"gzip", "-k", (tmp.path() / "d.sql").string()}), 0);
    TarGzArchive tar;
    EXPECT_FALSE(tar.ExtractTo(tmp.path() / "d.sql.gz", tmp.path() / "out"));
    EXPECT_TRUE(ReadTree(tmp.path() / "out").empty());
}

TEST(GunzipFile, UnpacksAndRefusesDamagedOrForeignInput) {
    TempDir tmp;
    std::string content;
    // 20,000 lines of varied numbers give a compressed stream long enough that cutting it in half
    // leaves a truncated stream, not an empty one.
    for (int i = 0; i < 20000; ++i) content += "row " + std::to_string(i * 31 % 977) + "\n";
    WriteFileBytes(tmp.path() / "d.sql", content);
    ASSERT_EQ(RunCommand({"gzip", "-k", (tmp.path() / "d.sql").string()}), 0);
    std::string error;
    ASSERT_TRUE(GunzipFile(tmp.path() / "d.sql.gz", tmp.path() / "out.sql", &error)) << error;
    EXPECT_EQ(ReadFileBytes(tmp.path() / "out.sql"), content);

    const std::string packed = ReadFileBytes(tmp.path() / "d.sql.gz");
    // The first half of the compressed bytes, ending before the stream's end and trailer.
    WriteFileBytes(tmp.path() / "cut.gz", packed.substr(0, packed.size() / 2));
    EXPECT_FALSE(GunzipFile(tmp.path() / "cut.gz", tmp.path() / "cut.sql", &error));
    EXPECT_FALSE(fs::exists(tmp.path() / "cut.sql"));
    // Neither the target nor its .twpart partial file may remain after a failed unpack.
    EXPECT_FALSE(fs::exists(tmp.path() / "cut.sql.twpart"));

    // Uncompressed SQL text has no gzip header and must be refused, with no output created.
    EXPECT_FALSE(GunzipFile(tmp.path() / "d.sql", tmp.path() / "plain.sql", &error));
    EXPECT_FALSE(fs::exists(tmp.path() / "plain.sql"));
}

}  // namespace
