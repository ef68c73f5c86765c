/*
 * Builds ZIP archives with the library's writer and joins each one to a prebuilt extractor program
 * with WriteSelfExtractor. It then checks that the joined file still reads as a ZIP to 7z, unzip
 * and the library's own reader, and that it unpacks itself when run. Each test first locates the
 * extractor and stops when it is not built. The ZIP64 case uses Python to force ZIP64 records, and
 * a file that is no ZIP must be refused with no output left.
 */
#include "kit/archives/SelfExtractorWriter.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include "kit/KitTestFiles.h"
#include "kit/archives/ZipArchive.h"

namespace fs = std::filesystem;
using namespace tw;
using namespace tw::test;

namespace {

// Writes the folder as a ZIP with the given encryption and a fixed comment, then returns the given
// path unchanged. It uses EXPECT so that it can still return a value when a step fails.
fs::path MakeZip(const fs::path& at, const fs::path& folder, ZipEncryption method, const std::string& password) {
    ZipArchive zip;
    EXPECT_TRUE(zip.Create(at));
    zip.SetEncryption(method, password);
    zip.SetComment("This ZIP created by Tarnwell for MySQL.");
    EXPECT_TRUE(zip.AddFolder(folder));
    EXPECT_TRUE(zip.Close()) << zip.LastError();
    return at;
}

TEST(SelfExtractor, StaysAValidZipAndUnpacksWithTheRightPasswordOnly) {
    const fs::path extractor = FindExtractor();
    ASSERT_FALSE(extractor.empty()) << "resource.dll (the tw_sfx target) is not built";
    TempDir tmp;
    const auto files = SampleFiles();
    WriteTree(tmp.path() / "src", files);
    const fs::path zip = MakeZip(tmp.path() / "x.zip", tmp.path() / "src", ZipEncryption::Aes128, "sfx-pw");
    const fs::path exe = tmp.path() / "x.exe";
    std::string error;
    ASSERT_TRUE(WriteSelfExtractor(extractor, zip, exe, &error)) << error;

    EXPECT_EQ(RunCommand({"7z", "t", "-psfx-pw", exe.string()}), 0);
    ZipArchive reader;
    ASSERT_TRUE(reader.Open(exe, true)) << reader.LastError();
    EXPECT_TRUE(reader.CheckPassword("sfx-pw"));

    // Three wrong passwords are fed on standard input. The program exits with 2 and leaves nothing
    // in bad.
    EXPECT_EQ(RunCommand({exe.string(), "-d", (tmp.path() / "bad").string()}, nullptr, "no\nnope\nstill\n"), 2);
    EXPECT_TRUE(ReadTree(tmp.path() / "bad").empty());

    std::string out;
    // The right password is given at the first prompt, and the standard output must report
    // completion.
    ASSERT_EQ(RunCommand({exe.string(), "-d", (tmp.path() / "good").string()}, &out, "sfx-pw\n"), 0);
    EXPECT_NE(out.find("Finished!"), std::string::npos) << out;
    EXPECT_EQ(ReadTree(tmp.path() / "good"), files);
}

TEST(SelfExtractor, PlainArchiveUnpacksWithoutQuestions) {
    const fs::path extractor = FindExtractor();
    ASSERT_FALSE(extractor.empty()) << "resource.dll (the tw_sfx target) is not built";
    TempDir tmp;
    WriteTree(tmp.path() / "src", {{"one.sql", "SELECT 1;\n"}});
    const fs::path zip = MakeZip(tmp.path() / "p.zip", tmp.path() / "src", ZipEncryption::None, "");
    const fs::path exe = tmp.path() / "p.exe";
    std::string error;
    ASSERT_TRUE(WriteSelfExtractor(extractor, zip, exe, &error)) << error;
    // The plain archive is never asked for a password, so no input is fed to either unzip or the
    // program.
    EXPECT_EQ(RunCommand({"unzip", "-tq", exe.string()}), 0);
    ASSERT_EQ(RunCommand({exe.string(), "-d", (tmp.path() / "o").string()}), 0);
    EXPECT_EQ(ReadFileBytes(tmp.path() / "o" / "one.sql"), "SELECT 1;\n");
}

// Python's zipfile with its ZIP64 limits lowered to 0 writes every offset in ZIP64 form: the
// extra fields of the central directory and the ZIP64 end records must move too.
TEST(SelfExtractor, WriterMovesZip64Offsets) {
    const fs::path extractor = FindExtractor();
    ASSERT_FALSE(extractor.empty()) << "resource.dll (the tw_sfx target) is not built";
    TempDir tmp;
    const fs::path zip = tmp.path() / "z64.zip";
    ASSERT_EQ(RunPython("import zipfile\n"
                        "zipfile.ZIP64_LIMIT = 0\nzipfile.ZIP_FILECOUNT_LIMIT = 0\n"
                        "z = zipfile.ZipFile('" +
                        zip.string() +
                        "', 'w', zipfile.ZIP_DEFLATED)\n"
                        "for i in range(3): z.writestr('f%d.sql' % i, 'SELECT %d;\\n' % i * 100)\n"
                        "z.close()\n"),
              0);
    std::string listing;
    // 7z must first be able to list the ZIP64 archive before any program is joined to it.
    ASSERT_EQ(RunCommand({"7z", "l", "-slt", zip.string()}, &listing), 0);
    const fs::path exe = tmp.path() / "z64.exe";
    std::string error;
    ASSERT_TRUE(WriteSelfExtractor(extractor, zip, exe, &error)) << error;
    EXPECT_EQ(RunCommand({"unzip", "-tq", exe.string()}), 0);
    EXPECT_EQ(RunCommand({"7z", "t", exe.string()}), 0);
    ASSERT_EQ(RunCommand({exe.string(), "-d", (tmp.path() / "o").string()}), 0);
    // 'SELECT 2;\n' has 10 characters, and Python applies % before *, so the string is repeated
    // 100 times, giving 1000 bytes.
    EXPECT_EQ(ReadFileBytes(tmp.path() / "o" / "f2.sql").size(), 1000u);
}

TEST(SelfExtractor, WriterRejectsWhatIsNoZip) {
    TempDir tmp;
    WriteFileBytes(tmp.path() / "stub", "#!/bin/sh\n");
    WriteFileBytes(tmp.path() / "no.zip", std::string(100, 'z'));
    std::string error;
    // The stub is a shell script and the archive is 100 bytes of z, with no ZIP records in it.
    EXPECT_FALSE(WriteSelfExtractor(tmp.path() / "stub", tmp.path() / "no.zip", tmp.path() / "o.exe", &error));
    EXPECT_FALSE(error.empty());
    // On refusal, no output file is left.
    EXPECT_FALSE(fs::exists(tmp.path() / "o.exe"));
}

}  // namespace
