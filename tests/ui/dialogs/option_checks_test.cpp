// The checks of the mail, data-folder, compression and schedule settings that need no window.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/PathText.h"
#include "platform/TextCodec.h"
#include "support/TestSupport.h"
#include "ui/dialogs/options/CompressionChoice.h"
#include "ui/dialogs/options/DataFolderCheck.h"
#include "ui/dialogs/options/MailAddressChecks.h"
#include "ui/dialogs/schedule/ScheduleMasks.h"

namespace {

// Passed as the focus ID to CheckAddressList; every refusal below must carry it back unchanged.
constexpr int kTo = 2278;
const std::wstring kToWhat = L"one or more valid email addresses";
const std::wstring kToNote = L", separated by semicolons ( \";\")";
// The text is built from the parts given to the check: "Please enter " + kToWhat + " into " + "To"
// + " field " + kToNote + ".", spacing and all.
const TCheckFailure kToRefused{
    L"Please enter one or more valid email addresses into To field , separated by semicolons ( \";\").", kTo};

TEST(MailAddresses, CheckAddressListTable) {
    struct Case {
        const wchar_t* text;
        bool passes;
    };
    // Semicolons split the pieces: a trailing one is allowed, but an empty piece between two, a
    // lone ";" or a last piece without "@" is not.
    const Case cases[] = {
        {L"", true},
        {L"ann@example.com", true},
        {L"ann@example.com;", true},
        {L"ann@example.com; bob@example.org", true},  // the blank-led piece is not examined
        {L"ann@example.com; bob example", true},
        {L"a-b_c.d@mail.example.com", true},
        {L"ann@examplecom", false},
        {L"a.nn@examplecom", false},
        {L"ann@.example.com", false},
        {L"ann.@example.com", false},
        {L"ann@ex@ample.com", false},
        {L"ann smith@example.com", false},
        {L"ann@example.com;;bob@example.com", false},
        {L";", false},
        {L"ann@example.com;bob", false},
        // What would break a mail header is refused wherever it stands.
        {L"ann@example.com\r\nBcc: eve@example.com", false},
        {L"ann@example.com; \nBcc: eve@example.com", false},
        {L"ann@example.com; Eve <eve@example.com>", false},
        {L" <eve@example.com>", false},
        {L"ann@example.com\r", false},
    };
    // A passing text gives nullopt; every failing one gives exactly kToRefused, so the message
    // never says which piece was wrong.
    for (const Case& c : cases) {
        SCOPED_TRACE(tw::WideToUtf8(c.text));
        const TCheckResult result = CheckAddressList(c.text, kToWhat, L"To", kToNote, kTo);
        if (c.passes)
            EXPECT_EQ(result, std::nullopt);
        else
            EXPECT_EQ(result, kToRefused);
    }
}

// From takes a single address: a trailing ";" passes, but anything after it, even a blank, is
// refused, and so is a line break.
TEST(MailAddresses, FromAllowsOnlyATrailingSemicolon) {
    const TCheckFailure refused{L"Please enter a valid email addresse into From field .", 2272};
    EXPECT_EQ(CheckFromAddress(L"ann@example.com;", 2272), std::nullopt);
    EXPECT_EQ(CheckFromAddress(L"ann@example.com;bob@example.com", 2272), refused);
    EXPECT_EQ(CheckFromAddress(L"ann@example.com; ", 2272), refused);
    EXPECT_EQ(CheckFromAddress(L"ann@example", 2272), refused);
    EXPECT_EQ(CheckFromAddress(L"ann@example.com\n", 2272), refused);
}

TEST(MailAddresses, RecipientListsRebuiltFromTheirTexts) {
    // Pieces are split at ";" and not trimmed: the second piece keeps its leading blank in both
    // name and address, and the name is the text before "@".
    const std::vector<TMailRecipient> to = RecipientsFromText(L"ann@example.com; bob@example.org;");
    ASSERT_EQ(to.size(), 2u);
    EXPECT_EQ(to[0], (TMailRecipient{L"ann", L"ann@example.com"}));
    EXPECT_EQ(to[1], (TMailRecipient{L" bob", L" bob@example.org"}));
    // Without "@" the whole piece is both the name and the address.
    EXPECT_EQ(RecipientsFromText(L"postmaster;"), (std::vector<TMailRecipient>{{L"postmaster", L"postmaster"}}));
    EXPECT_TRUE(RecipientsFromText(L"").empty());

    // Normalising trims the outer blanks and adds a missing ";" once; an all-blank text becomes
    // empty.
    EXPECT_EQ(NormaliseRecipientText(L"  cc@example.com "), L"cc@example.com;");
    EXPECT_EQ(NormaliseRecipientText(L"cc@example.com;"), L"cc@example.com;");
    EXPECT_EQ(NormaliseRecipientText(L"   "), L"");
    // RecipientText puts ";" after each address; the blank after the first ";" is the one kept in
    // the second stored address, so the original text is rebuilt exactly.
    EXPECT_EQ(RecipientText(to), L"ann@example.com; bob@example.org;");
    EXPECT_EQ(NameBeforeAt(L"ops@example.com"), L"ops");
}

TEST(DataFolder, CreatedWithParentsAndMustBeAFolder) {
    tw::test::TempDir temp;
    const std::filesystem::path nested = temp.path() / "a" / "b" / "c";
    // The missing parents a and b are created along with c.
    EXPECT_EQ(CheckDataFolder(tw::PathToWide(nested), 2084), std::nullopt);
    EXPECT_TRUE(std::filesystem::is_directory(nested));

    const std::filesystem::path slash = temp.path() / "with-slash";
    EXPECT_EQ(CheckDataFolder(tw::PathToWide(slash) + L"/", 2084), std::nullopt);
    EXPECT_TRUE(std::filesystem::is_directory(slash));

    const TCheckFailure refused{L"Please select or enter a valid folder into Default Data Folder.", 2084};
    std::ofstream(temp.path() / "plain") << "x";
    // An existing file is refused with or without a trailing slash, and so is an empty path, all
    // with the same message and focus.
    EXPECT_EQ(CheckDataFolder(tw::PathToWide(temp.path() / "plain"), 2084), refused);
    EXPECT_EQ(CheckDataFolder(tw::PathToWide(temp.path() / "plain") + L"/", 2084), refused);
    EXPECT_EQ(CheckDataFolder(L"", 2084), refused);
    // Creation fails below a file whoever runs the test; below a read-only folder unless root.
    EXPECT_EQ(CheckDataFolder(tw::PathToWide(temp.path() / "plain" / "inner"), 2084), refused);

    const std::filesystem::path locked = temp.path() / "locked";
    std::filesystem::create_directory(locked);
    ::chmod(locked.c_str(), 0500);
    // root is not held back by the mode bits, so the refusal is only expected for other users.
    if (::geteuid() != 0) {
        EXPECT_EQ(CheckDataFolder(tw::PathToWide(locked / "inner"), 2084), refused);
    }
    ::chmod(locked.c_str(), 0700);
}

TEST(Compression, EncryptionIndexAndRecord) {
    struct Case {
        int method, strength, index;
    };
    // Only method 4 with strength 128, 192 or 256 maps to index 1, 2 or 3; every other pair in the
    // table, such as 4/64 or 3/256, gives 0.
    for (const Case c : {Case{4, 128, 1}, Case{4, 192, 2}, Case{4, 256, 3}, Case{4, 64, 0}, Case{-1, 0, 0},
                         Case{0, 0, 0}, Case{3, 256, 0}}) {
        TCompress compress;
        compress.EncryptMethod = c.method;
        compress.Strength = c.strength;
        EXPECT_EQ(EncryptionIndexOf(compress), c.index) << c.method << "/" << c.strength;
    }
    struct Back {
        int index, method, strength;
    };
    for (const Back b :
         {Back{0, -1, 0}, Back{1, 4, 128}, Back{2, 4, 192}, Back{3, 4, 256}, Back{4, 0, 0}, Back{-1, 0, 0}}) {
        TCompress compress;
        StoreEncryptionIndex(b.index, compress);
        EXPECT_EQ(compress.EncryptMethod, b.method) << b.index;
        EXPECT_EQ(compress.Strength, b.strength) << b.index;
    }
}

TEST(ScheduleChoices, MasksOfTheCheckBoxes) {
    std::array<bool, 7> mondayFriday{};
    mondayFriday[1] = mondayFriday[5] = true;
    // Box i sets bit i: boxes 1 and 5 give 0x02 | 0x20 = 0x22, and the first and last of the seven
    // give 0x01 | 0x40 = 0x41.
    EXPECT_EQ(WeekdayMask(mondayFriday), 0x22);
    EXPECT_EQ(WeekdaysOfMask(0x22), mondayFriday);
    EXPECT_EQ(WeekdayMask({true, false, false, false, false, false, true}), 0x41);

    std::array<bool, 31> firstAndLast{};
    firstAndLast[0] = firstAndLast[30] = true;
    // Days use 31 bits: the first box is bit 0 and the thirty-first bit 30, so all 31 give
    // 0x7FFFFFFF and the sign bit is never set.
    EXPECT_EQ(DayOfMonthMask(firstAndLast), 0x40000001);
    EXPECT_EQ(DaysOfMask(0x40000001), firstAndLast);
    std::array<bool, 31> all{};
    all.fill(true);
    EXPECT_EQ(DayOfMonthMask(all), 0x7FFFFFFF);
}

TEST(ScheduleChoices, TimeOfDayKeepsTheLocalDate) {
    const tw::test::ZoneScope zone("Europe/Berlin");
    // 2026-01-10 23:30 in Berlin is 22:30 UTC; 07:05 of that local day is 06:05 UTC.
    const std::int64_t chosen = WithClockChoice(tw::test::Utc(2026, 1, 10, 22, 30, 15), {7, 5});
    // Only hour and minute change: the 15 seconds of the input survive in the result.
    EXPECT_EQ(chosen, tw::test::Utc(2026, 1, 10, 6, 5, 15));
    EXPECT_EQ(ClockChoiceOf(chosen).Hour, 7);
    EXPECT_EQ(ClockChoiceOf(chosen).Minute, 5);
}

}  // namespace
