#include "kit/archives/ZipArchive.h"

#include <zip.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "kit/KitTestFiles.h"

namespace fs = std::filesystem;
using namespace tw;
using namespace tw::test;

namespace {

struct EncryptionCase {
    ZipEncryption method;
    zip_uint16_t libzipMethod;
    const char* name;
};

class ZipEncryptionTest : public ::testing::TestWithParam<EncryptionCase> {};

// Each entry's encryption as stored in the archive, read by libzip directly.
std::map<std::string, zip_uint16_t> EntryEncryption(const fs::path& path) {
    std::map<std::string, zip_uint16_t> result;
    int error = 0;
    zip* z = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!z) return result;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
        result[st.name] = st.encryption_method;
    }
    zip_discard(z);
    return result;
}

TEST_P(ZipEncryptionTest, RoundTripsExtendsAndKeepsEncryption) {
    const auto& param = GetParam();
    TempDir tmp;
    const auto files = SampleFiles();
    WriteTree(tmp.path() / "src", files);
    const fs::path archive = tmp.path() / "out.zip";
    const std::string password = "pässwörd-1";

    ZipArchive writer;
    ASSERT_TRUE(writer.Create(archive)) << writer.LastError();
    writer.SetEncryption(param.method, password);
    ASSERT_TRUE(writer.SetComment("This ZIP created by Tarnwell for MySQL."));
    ASSERT_TRUE(writer.AddFolder(tmp.path() / "src")) << writer.LastError();
    ASSERT_TRUE(writer.Close()) << writer.LastError();

    // Extending an existing archive sets the same encryption on the new entry.
    WriteTree(tmp.path() / "more", {{"c.sql", "-- added later\n"}});
    ZipArchive extender;
    ASSERT_TRUE(extender.Open(archive)) << extender.LastError();
    extender.SetEncryption(param.method, password);
    ASSERT_TRUE(extender.AddFolder(tmp.path() / "more")) << extender.LastError();
    ASSERT_TRUE(extender.Close()) << extender.LastError();

    auto expected = files;
    expected["c.sql"] = "-- added later\n";
    const auto methods = EntryEncryption(archive);
    ASSERT_EQ(methods.size(), expected.size());
    for (const auto& [name, method] : methods) EXPECT_EQ(method, param.libzipMethod) << name;

    // Independent readers accept it.
    EXPECT_EQ(RunCommand({"7z", "t", "-p" + password, archive.string()}), 0);
    if (param.method == ZipEncryption::None || param.method == ZipEncryption::Classic) {
        EXPECT_EQ(RunCommand({"unzip", "-tq", "-P", password, archive.string()}), 0);
    }

    ZipArchive reader;
    ASSERT_TRUE(reader.Open(archive, true));
    EXPECT_EQ(reader.Comment(), "This ZIP created by Tarnwell for MySQL.");
    EXPECT_EQ(reader.IsPasswordProtected(), param.method != ZipEncryption::None);
    EXPECT_TRUE(reader.CheckPassword(password));
    if (param.method != ZipEncryption::None) {
        EXPECT_FALSE(reader.CheckPassword("wrong"));
        EXPECT_EQ(reader.ExtractTo(tmp.path() / "bad"), -1);
        for (const auto& [name, content] : ReadTree(tmp.path() / "bad"))
            EXPECT_EQ(name.find(".twpart"), std::string::npos) << "partial file left: " << name;
    }
    reader.SetPassword(password);
    EXPECT_EQ(reader.ExtractTo(tmp.path() / "x"), static_cast<std::int64_t>(expected.size())) << reader.LastError();
    EXPECT_EQ(ReadTree(tmp.path() / "x"), expected);
}

INSTANTIATE_TEST_SUITE_P(Methods, ZipEncryptionTest,
                         ::testing::Values(EncryptionCase{ZipEncryption::None, ZIP_EM_NONE, "None"},
                                           EncryptionCase{ZipEncryption::Classic, ZIP_EM_TRAD_PKWARE, "Classic"},
                                           EncryptionCase{ZipEncryption::Aes128, ZIP_EM_AES_128, "Aes128"},
                                           EncryptionCase{ZipEncryption::Aes192, ZIP_EM_AES_192, "Aes192"},
                                           EncryptionCase{ZipEncryption::Aes256, ZIP_EM_AES_256, "Aes256"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The classic method's check bytes let about one wrong password in a hundred pass; reading
// the whole entry must still reject every one. An empty entry proves nothing (its checksum
// holds for any password), so it is never the one read.
TEST(ZipArchive, ClassicPasswordCheckRejectsEveryWrongPassword) {
    TempDir tmp;
    WriteTree(tmp.path() / "src", {{"a.sql", std::string(5000, 'x') + "tail"}, {"empty.sql", ""}});
    const fs::path archive = tmp.path() / "c.zip";
    ZipArchive writer;
    ASSERT_TRUE(writer.Create(archive));
    writer.SetEncryption(ZipEncryption::Classic, "right");
    ASSERT_TRUE(writer.AddFolder(tmp.path() / "src"));
    ASSERT_TRUE(writer.Close());

    ZipArchive reader;
    ASSERT_TRUE(reader.Open(archive, true));
    int accepted = 0;
    for (int i = 0; i < 600; ++i) accepted += reader.CheckPassword("wrong-" + std::to_string(i)) ? 1 : 0;
    EXPECT_EQ(accepted, 0);
    EXPECT_TRUE(reader.CheckPassword("right"));
}

// A password the archive refuses is told apart from an archive that cannot be read whole: only
// the first is worth asking again. Data damaged in the middle of an entry fails its checksum
// (classic) or its authentication code (AES) whatever the password; a wrong password is still
// wrong there, since the check bytes come before the data. Each entry's check bytes let one
// wrong password in 256 (classic) through, as damage would look; three entries make that
// one in 256^3, so the archive holds three of one size and the damage lands in the first,
// the one read.
TEST(ZipArchive, WrongPasswordIsToldFromDamagedData) {
    using Fit = ZipArchive::PasswordFit;
    for (const ZipEncryption method : {ZipEncryption::Classic, ZipEncryption::Aes256}) {
        SCOPED_TRACE(static_cast<int>(method));
        TempDir tmp;
        std::string content;
        for (int i = 0; content.size() < 70000; ++i) content += "INSERT INTO t VALUES (" + std::to_string(i) + ");\n";
        WriteTree(tmp.path() / "src", {{"a.sql", content}, {"b.sql", content}, {"c.sql", content}});
        const fs::path archive = tmp.path() / "a.zip";
        ZipArchive writer;
        ASSERT_TRUE(writer.Create(archive));
        writer.SetCompressionLevel(0);
        writer.SetEncryption(method, "right");
        ASSERT_TRUE(writer.AddFolder(tmp.path() / "src"));
        ASSERT_TRUE(writer.Close());
        std::string bytes = ReadFileBytes(archive);
        for (std::size_t i = bytes.size() / 6; i < bytes.size() / 6 + 64; ++i) bytes[i] = static_cast<char>(~bytes[i]);
        const fs::path damaged = tmp.path() / "damaged.zip";
        WriteFileBytes(damaged, bytes);

        const struct {
            const fs::path& file;
            const char* password;
            Fit fit;
        } cases[] = {
            {archive, "right", Fit::Fits},    {archive, "wrong", Fit::Wrong}, {archive, "", Fit::Wrong},
            {damaged, "right", Fit::Damaged}, {damaged, "wrong", Fit::Wrong},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.file.filename().string() + " " + c.password);
            ZipArchive reader;
            ASSERT_TRUE(reader.Open(c.file, true)) << reader.LastError();
            EXPECT_EQ(reader.TestPassword(c.password), c.fit) << reader.LastError();
            if (c.fit == Fit::Damaged) {
                EXPECT_FALSE(reader.LastError().empty());
            }
        }
    }
}

// Classic check bytes let a wrong password through now and then, which then garbles the data
// as damage would; the other entries' check bytes still call it wrong, not damaged.
TEST(ZipArchive, ClassicPasswordThatSlipsPastOneCheckIsStillWrong) {
    TempDir tmp;
    WriteTree(
        tmp.path() / "src",
        {{"a.sql", std::string(5000, 'x')}, {"b.sql", std::string(6000, 'y')}, {"c.sql", std::string(7000, 'z')}});
    const fs::path archive = tmp.path() / "c.zip";
    ZipArchive writer;
    ASSERT_TRUE(writer.Create(archive));
    writer.SetEncryption(ZipEncryption::Classic, "right");
    ASSERT_TRUE(writer.AddFolder(tmp.path() / "src"));
    ASSERT_TRUE(writer.Close());
    ZipArchive reader;
    ASSERT_TRUE(reader.Open(archive, true));
    int damaged = 0;
    for (int i = 0; i < 600; ++i)
        damaged += reader.TestPassword("wrong-" + std::to_string(i)) == ZipArchive::PasswordFit::Damaged ? 1 : 0;
    EXPECT_EQ(damaged, 0);
}

// Hostile archives written by Python's zipfile: nothing may be written anywhere.
TEST(ZipArchive, RefusesEntriesThatLeaveTheFolderOrAreLinks) {
    struct Case {
        const char* name;
        const char* entry;
        bool symlink;
    };
    const Case cases[] = {{"parent", "../evil.sql", false},
                          {"nested-parent", "ok/../../evil.sql", false},
                          {"backslash-parent", "ok\\\\..\\\\..\\\\evil.sql", false},
                          {"absolute", "/tmp/evil.sql", false},
                          {"drive", "C:/evil.sql", false},
                          {"symlink", "link.sql", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        const fs::path archive = tmp.path() / "evil.zip";
        const std::string script =
            std::string(
                "import zipfile\n"
                "z = zipfile.ZipFile('") +
            archive.string() +
            "', 'w')\n"
            "z.writestr('good.sql', 'fine')\n"
            "i = zipfile.ZipInfo('" +
            c.entry + "')\n" +
            (c.symlink ? "i.create_system = 3\ni.external_attr = 0o120777 << 16\nz.writestr(i, '/etc/passwd')\n"
                       : "z.writestr(i, 'evil')\n") +
            "z.close()\n";
        ASSERT_EQ(RunPython(script), 0);
        ZipArchive reader;
        ASSERT_TRUE(reader.Open(archive, true));
        EXPECT_EQ(reader.ExtractTo(tmp.path() / "out" / "in"), -1);
        EXPECT_NE(reader.LastError().find("Refused"), std::string::npos) << reader.LastError();
        EXPECT_TRUE(ReadTree(tmp.path() / "out").empty());
        EXPECT_FALSE(fs::exists(tmp.path() / "out" / "evil.sql"));
        EXPECT_FALSE(fs::exists(tmp.path() / "evil.sql"));
    }
}

TEST(ZipArchive, StopRequestEndsWritingWithoutAnArchive) {
    // A stop check that throws when libzip asks it (the first time): the exception must not
    // unwind through the library, it ends the writing as a stop does.
    auto asked = std::make_shared<int>(0);
    const StopCheck stops[] = {[] { return true; },
                               [asked]() -> bool {
                                   if ((*asked)++ == 0) throw std::runtime_error("broken stop check");
                                   return true;
                               }};
    for (const StopCheck& stop : stops) {
        TempDir tmp;
        WriteTree(tmp.path() / "src", SampleFiles());
        ZipArchive writer;
        ASSERT_TRUE(writer.Create(tmp.path() / "s.zip"));
        writer.SetStopCheck(stop);
        ASSERT_TRUE(writer.AddFolder(tmp.path() / "src"));
        EXPECT_FALSE(writer.Close());
        EXPECT_FALSE(fs::exists(tmp.path() / "s.zip"));
    }
}

}  // namespace
