/*
 * Tests CArchiveBuilder end to end. Each case builds an archive from a staging folder with Begin,
 * AddFolder and WriteZip or WriteTarGz. It then reopens the archive with Open, AddFolder and Close
 * to add a later fragment, and checks the result with the external tools 7z, unzip and tar, with
 * ZipArchive, and with the builder's own Extract, VerifyPassword and OpensWithoutPassword. The
 * builder takes the settings, a working folder ending in a slash, and an extractor path that is
 * empty except for self-extracting archives. Further cases cover a missing extractor, an empty
 * staging folder, a full disk, bare gzip files and entries whose names climb out of the target
 * folder.
 */
#include "execution/delivery/ArchiveDriver.h"

#include <gtest/gtest.h>

#include <random>

#include "execution/FailureMakers.h"
#include "kit/KitTestFiles.h"
#include "kit/archives/ZipArchive.h"
#include "platform/PathText.h"
#include "platform/TextCodec.h"

namespace fs = std::filesystem;
using namespace tw;
using namespace tw::test;

namespace {

std::wstring W(const fs::path& p) { return PathToWide(p); }

// CompressFormat 0 selects ZIP, where TarGz below uses 1. The default password holds a non-ASCII
// letter, so it has to pass through WideToUtf8 before it can be handed to 7z or unzip.
TCompress Zip(int useEncrypt, int method, int strength, const std::wstring& password = L"geheim-Ä1") {
    TCompress c;
    c.CompressFormat = 0;
    c.UseEncrypt = useEncrypt;
    c.EncryptMethod = method;
    c.Strength = strength;
    c.Password = password;
    return c;
}

// `encrypted` is what ZipArchive::IsPasswordProtected must report for the case, and `unzipReads`
// decides whether the unzip check runs at all.
struct ZipCase {
    const char* name;
    TCompress settings;
    bool encrypted;
    bool unzipReads;  // the stock unzip reads classic encryption but not AES
};

class ArchiveBuilderZip : public ::testing::TestWithParam<ZipCase> {};

TEST_P(ArchiveBuilderZip, BuildsExtendsChecksAndExtracts) {
    const auto& c = GetParam();
    TempDir tmp;
    WriteTree(tmp.path() / "stage", SampleFiles());
    const std::string password = WideToUtf8(c.settings.Password);

    std::wstring out;
    {
        // The builder lives only in this block, so it is destroyed before the same archive is
        // opened again below.
        CArchiveBuilder builder(c.settings, W(tmp.path()) + L"/", L"");
        // Begin takes the base name without an extension; WriteZip reports the finished path
        // through `out`, which is expected to be that base plus ".zip".
        ASSERT_EQ(builder.Begin(W(tmp.path() / "bk" / "x")), 0);
        ASSERT_EQ(builder.AddFolder(W(tmp.path() / "stage")), 0);
        ASSERT_EQ(builder.WriteZip(out), 0) << WideToUtf8(builder.GetErrorText());
    }
    EXPECT_EQ(out, W(tmp.path() / "bk" / "x.zip"));

    // A later fragment of the chain goes into the same archive with the same encryption.
    WriteTree(tmp.path() / "stage2", {{"inc.sql", "-- next\n"}});
    {
        CArchiveBuilder builder(c.settings, W(tmp.path()) + L"/", L"");
        // Open takes the existing archive and Close writes it back with the same settings, so the
        // added entry must carry the same encryption.
        ASSERT_EQ(builder.Open(out), 0);
        ASSERT_EQ(builder.AddFolder(W(tmp.path() / "stage2")), 0);
        ASSERT_EQ(builder.Close(), 0) << WideToUtf8(builder.GetErrorText());
    }
    auto expected = SampleFiles();
    expected["inc.sql"] = "-- next\n";

    EXPECT_EQ(RunCommand({"7z", "t", "-p" + password, WideToUtf8(out)}), 0);
    if (c.unzipReads) {
        EXPECT_EQ(RunCommand({"unzip", "-tq", "-P", password, WideToUtf8(out)}), 0);
    }
    ZipArchive probe;
    ASSERT_TRUE(probe.Open(WideToPath(out), true));
    EXPECT_EQ(probe.IsPasswordProtected(), c.encrypted);
    EXPECT_NE(probe.Comment().find("This ZIP created by Tarnwell for MySQL ("), std::string::npos);
    probe.Discard();

    CArchiveBuilder reader(c.settings, W(tmp.path()) + L"/", L"");
    // OpensWithoutPassword is expected to give 1 for a plain archive and 0 for an encrypted one;
    // VerifyPassword gives 0 for a wrong password, 1 for the right one and -1 for a file that does
    // not exist.
    EXPECT_EQ(reader.OpensWithoutPassword(out), c.encrypted ? 0 : 1);
    if (c.encrypted) {
        EXPECT_EQ(reader.VerifyPassword(out, L"falsch"), 0);
        EXPECT_EQ(reader.VerifyPassword(out, c.settings.Password), 1);
    }
    // Checking another password leaves the builder's own in place.
    EXPECT_EQ(reader.Extract(out, W(tmp.path() / "out")), static_cast<int>(expected.size()));
    EXPECT_EQ(ReadTree(tmp.path() / "out"), expected);
    EXPECT_EQ(reader.VerifyPassword(W(tmp.path() / "missing.zip"), L"x"), -1);
}

// Zip(useEncrypt, method, strength): method -1 is the classic choice and method 4 with strength
// 128 or 256 is AES, which the stock unzip cannot read.
INSTANTIATE_TEST_SUITE_P(Settings, ArchiveBuilderZip,
                         ::testing::Values(ZipCase{"Plain", Zip(0, -1, 0), false, true},
                                           ZipCase{"Classic", Zip(1, -1, 0), true, true},
                                           // method 0 is the record's default: still encrypted
                                           ZipCase{"MethodZero", Zip(1, 0, 0), true, true},
                                           ZipCase{"Aes128", Zip(1, 4, 128), true, false},
                                           ZipCase{"Aes256", Zip(1, 4, 256), true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ArchiveBuilder, SelfExtractingArchiveNeedsItsExtractorAndUnpacks) {
    TempDir tmp;
    WriteTree(tmp.path() / "stage", SampleFiles());
    TCompress settings = Zip(1, -1, 0, L"sfx-pass");
    settings.SelfExtracting = 1;

    std::wstring out;
    {
        // The extractor path points into a folder that does not exist, so WriteZip must fail with
        // 1 and leave no executable behind.
        CArchiveBuilder builder(settings, W(tmp.path()) + L"/", W(tmp.path() / "missing" / "resource.dll"));
        ASSERT_EQ(builder.Begin(W(tmp.path() / "bk" / "m")), 0);
        ASSERT_EQ(builder.AddFolder(W(tmp.path() / "stage")), 0);
        EXPECT_EQ(builder.WriteZip(out), 1);
    }
    EXPECT_FALSE(fs::exists(tmp.path() / "bk" / "m.exe"));

    const fs::path extractor = FindExtractor();
    // An empty path from FindExtractor means the extractor binary is absent, and the rest of the
    // test cannot run.
    ASSERT_FALSE(extractor.empty()) << "resource.dll (the tw_sfx target) is not built";
    {
        CArchiveBuilder builder(settings, W(tmp.path()) + L"/", W(extractor));
        ASSERT_EQ(builder.Begin(W(tmp.path() / "bk" / "s")), 0);
        ASSERT_EQ(builder.AddFolder(W(tmp.path() / "stage")), 0);
        ASSERT_EQ(builder.WriteZip(out), 0) << WideToUtf8(builder.GetErrorText());
    }
    EXPECT_EQ(out, W(tmp.path() / "bk" / "s.exe"));
    // Only the executable remains in bk, so any intermediate ZIP must have been removed.
    EXPECT_EQ(ReadTree(tmp.path() / "bk").size(), 1u) << "only the executable is left";
    EXPECT_EQ(RunCommand({"7z", "t", "-psfx-pass", WideToUtf8(out)}), 0);
    // The classic choice becomes AES in a self-extracting archive.
    ZipArchive probe;
    ASSERT_TRUE(probe.Open(WideToPath(out), true));
    EXPECT_TRUE(probe.IsPasswordProtected());
    probe.Discard();

    // The executable reads passwords from standard input: three wrong lines are expected to end it
    // with exit code 2, and the right password with 0.
    EXPECT_EQ(RunCommand({WideToUtf8(out), "-d", (tmp.path() / "cli-bad").string()}, nullptr, "a\nb\nc\n"), 2);
    EXPECT_EQ(RunCommand({WideToUtf8(out), "-d", (tmp.path() / "cli").string()}, nullptr, "sfx-pass\n"), 0);
    EXPECT_EQ(ReadTree(tmp.path() / "cli"), SampleFiles());

    // The program reads the ZIP inside without running it.
    CArchiveBuilder reader(settings, W(tmp.path()) + L"/", L"");
    // For the executable, Extract is expected to return 0 rather than a file count as for a plain
    // ZIP.
    EXPECT_EQ(reader.Extract(out, W(tmp.path() / "prog")), 0) << WideToUtf8(reader.GetErrorText());
    EXPECT_EQ(ReadTree(tmp.path() / "prog"), SampleFiles());
}

TEST(ArchiveBuilder, EmptyStagingFolderIsNoArchive) {
    TempDir tmp;
    fs::create_directories(tmp.path() / "stage");
    CArchiveBuilder builder(Zip(1, -1, 0), W(tmp.path()) + L"/", L"");
    ASSERT_EQ(builder.Begin(W(tmp.path() / "e")), 0);
    ASSERT_EQ(builder.AddFolder(W(tmp.path() / "stage")), 0);
    std::wstring out;
    // A staging folder with no files makes WriteZip return 1 and leaves an error text explaining
    // why.
    EXPECT_EQ(builder.WriteZip(out), 1);
    EXPECT_FALSE(builder.GetErrorText().empty());
}

// Only the format is set; every other field keeps the record's default.
TCompress TarGz() {
    TCompress c;
    c.CompressFormat = 1;
    return c;
}

TEST(ArchiveBuilder, TarGzBuildsReopensWithMoreFilesAndExtracts) {
    TempDir tmp;
    WriteTree(tmp.path() / "stage", SampleFiles());
    std::wstring out;
    {
        // The working folder is kept separate from the temp root so that the final check can
        // require it to be empty.
        CArchiveBuilder builder(TarGz(), W(tmp.path() / "work") + L"/", L"");
        ASSERT_EQ(builder.Begin(W(tmp.path() / "bk" / "t")), 0);
        ASSERT_EQ(builder.AddFolder(W(tmp.path() / "stage")), 0);
        ASSERT_EQ(builder.WriteTarGz(out), 0) << WideToUtf8(builder.GetErrorText());
    }
    EXPECT_EQ(out, W(tmp.path() / "bk" / "t.tar.gz"));
    EXPECT_EQ(RunCommand({"tar", "-tzf", WideToUtf8(out)}), 0);

    WriteTree(tmp.path() / "stage2", {{"later.sql", "-- later\n"}});
    {
        CArchiveBuilder builder(TarGz(), W(tmp.path() / "work") + L"/", L"");
        ASSERT_EQ(builder.Open(out), 0);
        ASSERT_EQ(builder.AddFolder(W(tmp.path() / "stage2")), 0);
        ASSERT_EQ(builder.Close(), 0) << WideToUtf8(builder.GetErrorText());
    }
    auto expected = SampleFiles();
    expected["later.sql"] = "-- later\n";
    {
        CArchiveBuilder reader(TarGz(), W(tmp.path() / "work") + L"/", L"");
        EXPECT_EQ(reader.Extract(out, W(tmp.path() / "out")), 0);
    }
    EXPECT_EQ(ReadTree(tmp.path() / "out"), expected);
    // Every builder removed its staging folder.
    EXPECT_TRUE(fs::is_empty(tmp.path() / "work"));
}

// An archive is written beside its name and put in place only when whole: a disk that fills up
// while a new archive is written, or while one is extended, leaves the archive that was there.
TEST(ArchiveBuilder, AFullDiskKeepsTheArchiveThatWasThere) {
    TempDir tmp;
    // A 192k disk is mounted at bk, and the test proceeds only when disk.Mounted() holds.
    const SmallDisk disk(tmp.path() / "bk", "192k");
    TW_REQUIRE_DONE_AS_ROOT(disk.Mounted(), "mount a small disk");
    WriteTree(tmp.path() / "small", {{"full.sql", "-- the good backup\n"}});
    // The fixed seed makes the noise repeatable. Random bytes barely compress, so 300000 of them
    // cannot fit on the 192k disk under either format.
    std::mt19937 random(7);
    std::string noise(300000, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    WriteTree(tmp.path() / "large", {{"inc.sql", noise}});
    // Zip(0, 0, 0) is an unencrypted ZIP; each pass uses the same bk folder, and the archive is
    // removed at the end of the pass.
    for (const TCompress& settings : {Zip(0, 0, 0), TarGz()}) {
        SCOPED_TRACE(settings.CompressFormat);
        std::wstring out;
        {
            CArchiveBuilder builder(settings, W(tmp.path()) + L"/", L"");
            ASSERT_EQ(builder.Begin(W(tmp.path() / "bk" / "x")), 0);
            ASSERT_EQ(builder.AddFolder(W(tmp.path() / "small")), 0);
            ASSERT_EQ(settings.CompressFormat == 0 ? builder.WriteZip(out) : builder.WriteTarGz(out), 0);
        }
        const std::string good = ReadFileBytes(WideToPath(out));
        {
            CArchiveBuilder builder(settings, W(tmp.path()) + L"/", L"");
            ASSERT_EQ(builder.Open(out), 0);
            ASSERT_EQ(builder.AddFolder(W(tmp.path() / "large")), 0);
            // Extending must fail and pass on the system's own message about the full device.
            EXPECT_NE(builder.Close(), 0);
            EXPECT_NE(builder.GetErrorText().find(L"No space left on device"), std::wstring::npos)
                << WideToUtf8(builder.GetErrorText());
        }
        {
            CArchiveBuilder builder(settings, W(tmp.path()) + L"/", L"");
            std::wstring again;
            // A new archive under the same name as the good one must also fail without touching
            // it.
            ASSERT_EQ(builder.Begin(W(tmp.path() / "bk" / "x")), 0);
            ASSERT_EQ(builder.AddFolder(W(tmp.path() / "large")), 0);
            EXPECT_NE(settings.CompressFormat == 0 ? builder.WriteZip(again) : builder.WriteTarGz(again), 0);
        }
        EXPECT_EQ(ReadFileBytes(WideToPath(out)), good);
        EXPECT_EQ(ReadTree(tmp.path() / "bk").size(), 1u) << "nothing but the archive is left";
        // Removing the archive leaves bk empty for the next format's pass.
        fs::remove(WideToPath(out));
    }
}

TEST(ArchiveBuilder, GzipWithoutTarIsUnpackedAsOneFile) {
    TempDir tmp;
    // After gzip runs, x.sql becomes x.sql.gz and y.tar becomes y.tar.gz, which is gzip data that
    // holds no tar inside.
    for (const char* name : {"x.sql", "y.tar"}) {
        WriteFileBytes(tmp.path() / name, "SELECT 1;\n");
        ASSERT_EQ(RunCommand({"gzip", (tmp.path() / name).string()}), 0);
    }
    CArchiveBuilder reader(TarGz(), W(tmp.path()) + L"/", L"");
    EXPECT_EQ(reader.Extract(W(tmp.path() / "x.sql.gz"), W(tmp.path() / "o1")), 0);
    EXPECT_EQ(ReadTree(tmp.path() / "o1"), (std::map<std::string, std::string>{{"x.sql", "SELECT 1;\n"}}));
    EXPECT_EQ(reader.Extract(W(tmp.path() / "y.tar.gz"), W(tmp.path() / "o2")), 0);
    // A .tar.gz that is not a tar unpacks as one file named with both suffixes cut: y.tar.gz gives
    // y.
    EXPECT_EQ(ReadTree(tmp.path() / "o2"), (std::map<std::string, std::string>{{"y", "SELECT 1;\n"}}));
    WriteFileBytes(tmp.path() / "junk.gz", "not gzip");
    // Data that is not gzip makes Extract return nonzero.
    EXPECT_NE(reader.Extract(W(tmp.path() / "junk.gz"), W(tmp.path() / "o3")), 0);
}

TEST(ArchiveBuilder, TraversalEntriesAreRefusedOnBothSides) {
    TempDir tmp;
    const fs::path zip = tmp.path() / "evil.zip";
    const fs::path tgz = tmp.path() / "evil.tar.gz";
    // Python writes a ZIP and a tar.gz, each with one entry named ../../evil.sql.
    ASSERT_EQ(
        RunPython("import zipfile, tarfile, io\n"
                  "z = zipfile.ZipFile('" +
                  zip.string() +
                  "', 'w'); z.writestr('../../evil.sql', 'x'); z.close()\n"
                  "t = tarfile.open('" +
                  tgz.string() +
                  "', 'w:gz')\n"
                  "i = tarfile.TarInfo('../../evil.sql'); i.size = 1; t.addfile(i, io.BytesIO(b'x')); t.close()\n"),
        0);
    CArchiveBuilder zipReader(Zip(0, -1, 0), W(tmp.path()) + L"/", L"");
    // Extracting into a/b/c, the entry ../../evil.sql would land in a. The ZIP reader is expected
    // to return -1 and the tar reader any nonzero value.
    EXPECT_EQ(zipReader.Extract(W(zip), W(tmp.path() / "a" / "b" / "c")), -1);
    CArchiveBuilder tarReader(TarGz(), W(tmp.path()) + L"/", L"");
    EXPECT_NE(tarReader.Extract(W(tgz), W(tmp.path() / "a" / "b" / "c")), 0);
    EXPECT_FALSE(fs::exists(tmp.path() / "a" / "evil.sql"));
    EXPECT_FALSE(fs::exists(tmp.path() / "a" / "b" / "c" / "evil.sql"));
    // No evil.sql may appear in a, in c, or nested under a path named evil.sql.
    EXPECT_FALSE(fs::exists(tmp.path() / "a" / "b" / "c" / "evil.sql" / "evil.sql"));
}

}  // namespace
