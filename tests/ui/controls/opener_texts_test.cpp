// What the user reads when no browser could be started: the page to open by hand and the reason.
#include <gtest/gtest.h>

#include <cerrno>

#include "ui/controls/texts/OpenerTexts.h"

namespace {

using namespace tw::ui;

TEST(OpenerTexts, TheSystemsReasonTheOpenersOwnFailuresAndThePageToOpenByHand) {
    EXPECT_EQ(OpenerStartReason(ENOENT), L"xdg-open: No such file or directory");
    EXPECT_EQ(OpenerStartReason(EACCES), L"xdg-open: Permission denied");

    // Its documented failures are reported; success and a browser's own code (the opener waits
    // for some browsers) are not.
    for (const int code : {1, 2, 3, 4}) {
        SCOPED_TRACE(code);
        const std::wstring reason = OpenerExitReason(code);
        EXPECT_TRUE(reason.starts_with(L"xdg-open: ")) << reason;
        EXPECT_TRUE(reason.ends_with(L"(exit code " + std::to_wstring(code) + L")")) << reason;
    }
    for (const int code : {0, 5, 127, 255}) EXPECT_EQ(OpenerExitReason(code), L"") << code;

    const std::wstring message =
        NoBrowserMessage(L"/opt/tarnwell/help/connect-to-mysql.html", OpenerStartReason(ENOENT));
    EXPECT_EQ(message,
              L"No browser could be started to show\n/opt/tarnwell/help/connect-to-mysql.html\n\n"
              L"xdg-open: No such file or directory\n\nOpen it in a browser by hand.");
}

}  // namespace
