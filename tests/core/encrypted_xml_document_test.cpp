/*
 * Checks CEncryptedXmlDocument end to end. A save without password gives a fixed text layout, and
 * a save with one gives bytes that the openssl command line decrypts to that same layout, using
 * AES-128-CBC with a zero IV and the MD5 of the password's UTF-16LE bytes as key; a file openssl
 * encrypted loads too. Further tests cover Load's results for bad files, passwords and roots, the
 * cursor methods, the parser's refusals, the depth bound, a save that fails part way and the
 * store-password setting. Several tests need openssl on PATH, and one forks a child process.
 */
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "core/xml/EncryptedXmlDocument.h"
#include "core/xml/XmlCipher.h"
#include "platform/PathText.h"
#include "support/TestSupport.h"

namespace {

using tw::test::ReadFileBytes;
using tw::test::RunCommand;
using tw::test::TempDir;
using tw::test::WriteFileBytes;

// Taken once at static initialization from the built-in password, not from StorePassword, so the
// environment variable set in the last test cannot change it.
const std::wstring kPassword = tw::BuiltInStorePassword();

std::wstring W(const std::filesystem::path& p) { return tw::PathToWide(p); }

// The document of the layout check: root Errors, Count with Total 0.
void BuildErrorsDocument(CEncryptedXmlDocument& doc) {
    // Leaves the cursor at the root after adding Count and Total, so callers add their children at
    // the top level.
    doc.NewDocument(L"Errors");
    doc.AddChildAndEnter(L"Count");
    doc.AddChild(L"Total", L"0");
    doc.MoveToRoot(1);
}

// The AES key as the openssl command line takes it: MD5 of the password's UTF-16LE bytes,
// computed by openssl itself from bytes made here by hand (ASCII password).
std::string KeyHexFromOpenssl(const TempDir& dir, const std::string& asciiPassword) {
    // Puts a zero byte after each char, so "ab" becomes the bytes a, 0, b, 0. This is UTF-16LE
    // only while every char is below 0x80.
    std::string utf16;
    for (const char c : asciiPassword) {
        utf16 += c;
        utf16 += '\0';
    }
    const auto passFile = dir.path() / "pass.bin";
    WriteFileBytes(passFile, utf16);
    std::string out;
    EXPECT_EQ(RunCommand({"openssl", "dgst", "-md5", "-r", passFile.string()}, &out), 0);
    // With -r the digest comes first as 32 hex digits, the 16 key bytes that -K expects, and the
    // rest of the line is the file name.
    return out.substr(0, 32);
}

// Narrows each wide char by plain conversion, which keeps the password intact only when it is
// ASCII.
std::string AsciiOf(const std::wstring& text) { return std::string(text.begin(), text.end()); }

TEST(EncryptedXmlDocument, PlainLayoutIsByteExactAndLoadsBack) {
    TempDir dir;
    CEncryptedXmlDocument doc;
    BuildErrorsDocument(doc);
    doc.AddChildAndEnter(L"Entry");
    doc.AddChild(L"Empty", L"");
    doc.AddChild(L"Text", L"a<b>&\"c'");
    const auto file = dir.path() / "errors.rpt";
    // An empty password writes plain text. The expected bytes show CRLF line ends, four spaces per
    // level, a self-closing tag for empty content and all five markup characters escaped.
    ASSERT_EQ(doc.Save(W(file), L""), 0);
    EXPECT_EQ(ReadFileBytes(file),
              "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n"
              "<Errors>\r\n"
              "    <Count>\r\n"
              "        <Total>0</Total>\r\n"
              "    </Count>\r\n"
              "    <Entry>\r\n"
              "        <Empty />\r\n"
              "        <Text>a&lt;b&gt;&amp;&quot;c&apos;</Text>\r\n"
              "    </Entry>\r\n"
              "</Errors>\r\n");
    CEncryptedXmlDocument back;
    // The same file loads back with the text unescaped.
    ASSERT_EQ(back.Load(W(file), L"", L"Errors"), 0);
    EXPECT_EQ(back.MoveTo(L"Entry"), 0);
    EXPECT_EQ(back.GetChildContent(L"Empty"), L"");
    EXPECT_EQ(back.GetChildContent(L"Text"), L"a<b>&\"c'");
}

TEST(EncryptedXmlDocument, LeafTextRoundTripsExactly) {
    const std::wstring texts[] = {
        L"  leading and trailing  ",      L"line\r\nbreak\rcr\nlf", L"\ttab\t", L" ", L"<&\"'>", L"Ærø ΑΒΓ 東京",
        L"\U0001F600 non-BMP \U00010348", L"]]> <!-- -->"};
    TempDir dir;
    CEncryptedXmlDocument doc;
    doc.NewDocument(L"Root");
    for (const auto& text : texts) doc.AddChild(L"V", text);
    const auto file = dir.path() / "texts.dat";
    // Saved encrypted, so the texts pass through the cipher both ways as well as through the
    // escaping.
    ASSERT_EQ(doc.Save(W(file), kPassword), 0);
    CEncryptedXmlDocument back;
    ASSERT_EQ(back.Load(W(file), kPassword, L"Root"), 0);
    // The loop below reads the first V and then removes it, so after i rounds the first V left is
    // texts[i]. This relies on the children keeping their written order.
    ASSERT_EQ(back.GetChildCount(), static_cast<int>(std::size(texts)));
    // Each V in order: read the first, then remove it.
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        back.MoveToRoot(1);
        EXPECT_EQ(back.GetChildContent(L"V"), texts[i]) << i;
        // Child 0 is the first V because the root holds nothing else.
        back.MoveToChild(0);
        back.RemoveCurrent();
    }
}

TEST(EncryptedXmlDocument, EncryptedFileMatchesOpensslCommandLine) {
    TempDir dir;
    CEncryptedXmlDocument doc;
    BuildErrorsDocument(doc);
    const auto plain = dir.path() / "plain.xml";
    const auto sealed = dir.path() / "sealed.dat";
    ASSERT_EQ(doc.Save(W(plain), L""), 0);
    ASSERT_EQ(doc.Save(W(sealed), kPassword), 0);
    const std::string cipher = ReadFileBytes(sealed);
    // The cipher works in 16-byte blocks and padding always adds bytes, so a sealed file is a
    // whole number of blocks, at least one.
    EXPECT_EQ(cipher.size() % 16, 0u);
    EXPECT_GE(cipher.size(), 16u);

    const std::string key = KeyHexFromOpenssl(dir, AsciiOf(kPassword));
    const auto decrypted = dir.path() / "decrypted.xml";
    // 32 zero digits give a 16-byte all-zero IV. The plain save above is the reference, and the
    // decrypted bytes must match it exactly.
    ASSERT_EQ(RunCommand({"openssl", "enc", "-d", "-aes-128-cbc", "-K", key, "-iv", std::string(32, '0'), "-in",
                          sealed.string(), "-out", decrypted.string()}),
              0);
    EXPECT_EQ(ReadFileBytes(decrypted), ReadFileBytes(plain));

    // A file that the command line encrypted loads.
    WriteFileBytes(plain, "<?xml version=\"1.0\"?>\n<errors><Count><Total>7</Total></Count></errors>");
    const auto fromCli = dir.path() / "cli.dat";
    ASSERT_EQ(RunCommand({"openssl", "enc", "-e", "-aes-128-cbc", "-K", key, "-iv", std::string(32, '0'), "-in",
                          plain.string(), "-out", fromCli.string()}),
              0);
    CEncryptedXmlDocument loaded;
    ASSERT_EQ(loaded.Load(W(fromCli), kPassword, L"Errors"), 0);
    ASSERT_EQ(loaded.MoveTo(L"Count"), 0);
    EXPECT_EQ(loaded.GetChildContent(L"Total"), L"7");
}

TEST(EncryptedXmlDocument, SixteenByteTextGetsAWholePaddingBlock) {
    TempDir dir;
    // Exactly one block of plain text: 14 characters plus CR LF.
    const std::string text = "<R>0123456</R>\r\n";
    ASSERT_EQ(text.size(), 16u);
    std::string ours = text;
    ASSERT_TRUE(tw::EncryptStoreBytes(ours, kPassword));
    // A full padding block is added when the length is already a multiple of 16, so 16 bytes
    // become 32, matching the openssl output checked next.
    EXPECT_EQ(ours.size(), 32u);

    const auto plain = dir.path() / "p.xml";
    const auto sealed = dir.path() / "s.dat";
    WriteFileBytes(plain, text);
    ASSERT_EQ(RunCommand({"openssl", "enc", "-e", "-aes-128-cbc", "-K", KeyHexFromOpenssl(dir, AsciiOf(kPassword)),
                          "-iv", std::string(32, '0'), "-in", plain.string(), "-out", sealed.string()}),
              0);
    EXPECT_EQ(ReadFileBytes(sealed), ours);
}

TEST(EncryptedXmlDocument, LoadFailuresAllGiveMinusOne) {
    TempDir dir;
    CEncryptedXmlDocument doc;
    BuildErrorsDocument(doc);
    const auto plain = dir.path() / "plain.dat";
    const auto sealed = dir.path() / "sealed.dat";
    ASSERT_EQ(doc.Save(W(plain), L""), 0);
    ASSERT_EQ(doc.Save(W(sealed), kPassword), 0);
    // Root names compare without regard to case, and an empty root accepts any root. A wrong
    // password, no password on a sealed file, a password on a plain file, another root and a
    // missing file each give -1.
    struct Case {
        const char* what;
        std::filesystem::path file;
        std::wstring password;
        std::wstring root;
        int expected;
    } cases[] = {
        {"right password", sealed, kPassword, L"Errors", 0},
        {"root in another case", sealed, kPassword, L"ERRORS", 0},
        {"any root", sealed, kPassword, L"", 0},
        {"wrong password", sealed, L"another password", L"Errors", -1},
        {"encrypted read without password", sealed, L"", L"Errors", -1},
        {"plain read with password", plain, kPassword, L"Errors", -1},
        {"another root", sealed, kPassword, L"Options", -1},
        {"missing file", dir.path() / "none.dat", kPassword, L"Errors", -1},
    };
    // A fresh document per case, so no state from an earlier load carries over.
    for (const auto& c : cases) {
        CEncryptedXmlDocument probe;
        EXPECT_EQ(probe.Load(W(c.file), c.password, c.root), c.expected) << c.what;
    }
}

TEST(EncryptedXmlDocument, EmptyExpectedRootRemembersTheFilesOwnRoot) {
    TempDir dir;
    const auto file = dir.path() / "f.xml";
    WriteFileBytes(file, "<TaskLists><Count/></TaskLists>");
    CEncryptedXmlDocument doc;
    // With an empty expected root the file's own root is taken, and the second load finds that
    // name case-blind.
    ASSERT_EQ(doc.Load(W(file), L"", L""), 0);
    EXPECT_EQ(doc.MoveToRoot(1), 0);
    ASSERT_EQ(doc.Load(W(file), L"", L"tasklists"), 0);
}

TEST(EncryptedXmlDocument, CursorOperations) {
    CEncryptedXmlDocument doc;
    doc.NewDocument(L"Root");
    // -1 here means A did not exist and was created. The content is set either way, and replacing
    // an existing A returns 0.
    EXPECT_EQ(doc.SetChildContent(L"A", L"1"), -1);
    EXPECT_EQ(doc.GetChildContent(L"A"), L"1");
    EXPECT_EQ(doc.SetChildContent(L"A", L"2"), 0);
    EXPECT_EQ(doc.GetChildContent(L"A"), L"2");

    doc.AddChild(L"B", L"first");
    doc.AddChild(L"B", L"second");
    // With two children of the same name, the first one is read.
    EXPECT_EQ(doc.GetChildContent(L"B"), L"first");
    EXPECT_EQ(doc.GetChildCount(), 3);
    std::wstring out = L"junk";
    // A missing child also empties out, so stale text does not survive the failed read.
    EXPECT_EQ(doc.ReadChildContent(L"Missing", out), -1);
    EXPECT_EQ(out, L"");

    // Creates X and Y under the root and leaves the cursor on Y, where Leaf is added.
    EXPECT_EQ(doc.MoveToOrCreate(L"X/Y"), 0);
    doc.AddChild(L"Leaf", L"here");
    doc.MoveToRoot(1);
    EXPECT_EQ(doc.MoveTo(L"X/Z"), -1);
    EXPECT_EQ(doc.GetChildContent(L"Y"), L"");  // cursor stayed on X, whose Y is empty
    EXPECT_EQ(doc.MoveTo(L"Y"), 0);
    EXPECT_EQ(doc.GetChildContent(L"Leaf"), L"here");

    doc.MoveToRoot(1);
    // The root now holds A, B, B and X, so index 4 is one past the end and -1 is refused too,
    // while index 3 is X.
    EXPECT_EQ(doc.MoveToChild(4), -1);
    EXPECT_EQ(doc.MoveToChild(-1), -1);
    EXPECT_EQ(doc.MoveToChild(3), 0);
    EXPECT_EQ(doc.RenameCurrent(L"Renamed"), 0);
    // Removing the current element moves the cursor to its parent, here the root, which has no
    // parent of its own.
    EXPECT_EQ(doc.RemoveCurrent(), 0);  // back at the root
    EXPECT_EQ(doc.MoveToParent(), -1);
    EXPECT_EQ(doc.MoveTo(L"Renamed"), -1);
    EXPECT_EQ(doc.GetChildCount(), 3);
}

TEST(EncryptedXmlDocument, ParserRefusesHostileInput) {
    TempDir dir;
    const auto file = dir.path() / "hostile.xml";
    std::string deep;
    for (int i = 0; i < 300; ++i) deep += "<a>";
    for (int i = 0; i < 300; ++i) deep += "</a>";
    // A DTD with an entity, an unknown entity, a zero character reference, crossed tags, two
    // roots, an unclosed root, an empty file and 300 nested elements must each fail to load.
    const std::string cases[] = {
        "<!DOCTYPE r [<!ENTITY x \"boom\">]><r>&x;</r>",
        "<r>&unknown;</r>",
        "<r>&#0;</r>",
        "<r><a></r>",
        "<r></r><r></r>",
        "<r>",
        "",
        deep,
    };
    for (const auto& text : cases) {
        WriteFileBytes(file, text);
        CEncryptedXmlDocument doc;
        EXPECT_EQ(doc.Load(W(file), L"", L""), -1) << text.substr(0, 60);
    }
    // An accepted file: a UTF-8 byte order mark, a comment and a processing instruction before the
    // root, an attribute, two character references and a CDATA section.
    WriteFileBytes(file, "\xEF\xBB\xBF<!-- c --><?pi x?><r a=\"1\">&#65;&#x42;<![CDATA[<C>]]></r>\n");
    CEncryptedXmlDocument doc;
    ASSERT_EQ(doc.Load(W(file), L"", L"r"), 0);
    std::wstring xml;
    doc.GetXml(xml);
    // The text shows the references decoded to A and B, the CDATA text joined and escaped again,
    // and the attribute dropped.
    EXPECT_NE(xml.find(L"<r>AB&lt;C&gt;</r>"), std::wstring::npos);
}

TEST(EncryptedXmlDocument, NestingBeyondTheBoundIsRefusedNotBuilt) {
    CEncryptedXmlDocument doc;
    doc.NewDocument(L"R");
    int depth = 0;
    while (doc.AddChildAndEnter(L"a") == 0) ++depth;
    EXPECT_EQ(depth, tw::kMaxXmlDepth);
    EXPECT_EQ(doc.AddChild(L"b", L"x"), -1);
}

// A write that fails half way (here: a file-size limit) must leave the old file intact.
TEST(EncryptedXmlDocument, FailedSaveLeavesThePreviousFileLoadable) {
    TempDir dir;
    const auto file = dir.path() / "tasks.tsk";
    CEncryptedXmlDocument doc;
    BuildErrorsDocument(doc);
    ASSERT_EQ(doc.Save(W(file), kPassword), 0);
    const std::string before = ReadFileBytes(file);

    // The size limit is set in a forked child, so the test process keeps its own limits.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Ignoring SIGXFSZ turns a write beyond the limit into a failed call instead of a killed
        // process, so Save can report it.
        std::signal(SIGXFSZ, SIG_IGN);
        // 64 bytes, far below what 200 entries of 50 characters need.
        const rlimit limit{64, 64};
        setrlimit(RLIMIT_FSIZE, &limit);
        CEncryptedXmlDocument big;
        big.NewDocument(L"Errors");
        for (int i = 0; i < 200; ++i) big.AddChild(L"Entry", std::wstring(50, L'x'));
        // _exit ends the child without running the parent's exit handlers. Status 0 means Save
        // returned -1.
        _exit(big.Save(W(file), kPassword) == -1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "Save did not report the failed write";

    // The old bytes are unchanged and still decrypt.
    EXPECT_EQ(ReadFileBytes(file), before);
    CEncryptedXmlDocument back;
    EXPECT_EQ(back.Load(W(file), kPassword, L"Errors"), 0);
    int entries = 0;
    // Counts regular files in the folder, where only tasks.tsk may remain.
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) entries += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(entries, 1) << "a temporary file was left behind";
}

TEST(EncryptedXmlDocument, StorePasswordIsASettingWithTheBuiltInDefault) {
    // TW_STORE_PASSWORD overrides the built-in password when set. It is removed at both ends, so
    // other tests see the default.
    unsetenv("TW_STORE_PASSWORD");
    EXPECT_EQ(tw::BuiltInStorePassword().size(), 20u);
    EXPECT_EQ(tw::StorePassword(), tw::BuiltInStorePassword());
    setenv("TW_STORE_PASSWORD", "from the environment", 1);
    EXPECT_EQ(tw::StorePassword(), L"from the environment");
    unsetenv("TW_STORE_PASSWORD");
}

}  // namespace
