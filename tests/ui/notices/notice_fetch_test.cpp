// The notice request against the HTTPS test peer: what it sends, what a reply leaves behind,
// and that neither an empty address nor a hung peer holds the thread.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/program/ProgramGlobals.h"
#include "execution/ExecutionFixture.h"
#include "execution/delivery/UploadDriver.h"
#include "platform/PathText.h"
#include "platform/TextCodec.h"
#include "stores/StoresFixture.h"
#include "ui/main/notices/NoticeFetcher.h"
#include "ui/main/notices/NoticeHttpClient.h"

namespace tw::test {
namespace {

// The time code the canned replies carry. It comes back as the notice's TimeCode.
const std::string kCode = "2026-12-14 10:00:00";

// Each test gets its own key, so its canned replies and logged requests on the shared peer stay
// apart from those of other tests.
class NoticeFetchTest : public StoresTest {
protected:
    void SetUp() override {
        StoresTest::SetUp();
        // The notice state is global, so a notice taken in an earlier test would otherwise carry
        // over.
        SetCurrentNotice(TNoticeState{});
        url_ = PeerEnv("TW_HTTPS_URL");
        folder_ = PeerEnv("TW_HTTPS_DIR");
        TW_REQUIRE_PEERS_FOUND(!url_.empty(), "HTTPS");
        // The peer's certificate comes from the test CA, which the data folder trusts.
        std::filesystem::copy_file(PeerEnv("TW_TEST_CA"), WideToPath(TrustedCertificatesPath()),
                                   std::filesystem::copy_options::overwrite_existing);
        // The process id and a counter make the key unique both within this run and across
        // processes that use the same peer folder.
        key_ = "notice-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++);
    }

    // The options point at the peer's address for this test; `mode` "" canned, "hang/", "big/",
    // "moved/", "failed/".
    void UseAddress(const std::string& mode = "") const {
        // Options are replaced as a whole: copy, change the address, write back.
        TOptions options = CopyOptions();
        options.NoticeUrl = Utf8ToWide(url_ + "/" + mode + key_);
        ReplaceOptions(options);
    }
    void Reply(const std::string& bytes) const {
        // Writes, in binary, the reply the peer gives for this key, so every byte reaches the
        // client unchanged.
        std::ofstream(std::filesystem::path(folder_) / "replies" / key_, std::ios::binary) << bytes;
    }
    // The requests the peer logged for this key. The result is empty when nothing reached the
    // peer.
    std::string Requests() const {
        std::ifstream in(std::filesystem::path(folder_) / "requests" / key_, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string url_;
    std::string folder_;
    std::string key_;
    // Shared by all tests of the fixture, so each SetUp draws the next number.
    static inline int counter_ = 0;
};

TEST_F(NoticeFetchTest, TheRequestCarriesTheLastTimeAndANoticeLeavesItsPage) {
    TOptions options = CopyOptions();
    options.NotifyTime = L"2026-01-01 00:00:00";
    ReplaceOptions(options);
    UseAddress();
    // The reply is a leading line break, the flag "1", the time code, the size in brackets, and
    // then the page.
    Reply("\r\n1" + kCode +
          "[500*100]<!DOCTYPE html><p>Neu: Gr\xc3\xb6\xc3\x9f"
          "e</p>");
    std::wstring page;
    EXPECT_EQ(CNoticeFetcher::FetchNotice(page), 1);
    // The stored last time is sent form-encoded: a space becomes %20 and each colon becomes %3A.
    EXPECT_EQ(Requests(), "LAST_TIME=2026-01-01%2000%3A00%3A00\n");
    // The page goes to Temp/Notify.html under the data folder.
    EXPECT_EQ(page, g_DataFolder + L"Temp/Notify.html");
    std::ifstream in(WideToPath(page), std::ios::binary);
    std::stringstream written;
    written << in.rdbuf();
    EXPECT_EQ(written.str(),
              "<!DOCTYPE html><p>Neu: Gr\xc3\xb6\xc3\x9f"
              "e</p>");
    const TNoticeState notice = CurrentNotice();
    EXPECT_EQ(notice.TimeCode, Utf8ToWide(kCode));
    EXPECT_EQ(notice.Width, 500);
    EXPECT_EQ(notice.Height, 240);
    // Recorded only when the window opens.
    EXPECT_EQ(CopyOptions().NotifyTime, L"2026-01-01 00:00:00");
}

TEST_F(NoticeFetchTest, NothingNewAndAPagelessNoticeLeaveNoFile) {
    UseAddress();
    // "0" means nothing new, and the fetch returns 0.
    Reply("0");
    std::wstring page;
    EXPECT_EQ(CNoticeFetcher::FetchNotice(page), 0);
    // A notice without a bracketed size still counts and records its time code, but no page is
    // written and the page path stays empty.
    Reply("1" + kCode + "no page here");
    EXPECT_EQ(CNoticeFetcher::FetchNotice(page), 1);
    EXPECT_TRUE(page.empty());
    EXPECT_EQ(CurrentNotice().TimeCode, Utf8ToWide(kCode));
    EXPECT_FALSE(std::filesystem::exists(Data("Temp/Notify.html")));
}

// No address is set, so even with a reply waiting the peer logs no request.
TEST_F(NoticeFetchTest, AnEmptyAddressSendsNothing) {
    Reply("1" + kCode + "<!x>");
    std::wstring page;
    EXPECT_EQ(CNoticeFetcher::FetchNotice(page), 0);  // no address set
    EXPECT_EQ(Requests(), "");
}

TEST_F(NoticeFetchTest, AReplyOverOneMebibyteIsRefused) {
    // The peer's "big/" path answers with more than the limit. The fetcher and a bare client must
    // both refuse it.
    UseAddress("big/");
    std::wstring page;
    EXPECT_EQ(CNoticeFetcher::FetchNotice(page), 0);
    THTTPOptions settings;
    settings.URL = Utf8ToWide(url_ + "/big/" + key_);
    CNoticeHttpClient client(settings);
    client.SetTrust({WideToPath(TrustedCertificatesPath())});
    std::string body;
    // A refused reply gives -1 and leaves the body empty, so no part of it can be taken as a
    // notice.
    EXPECT_EQ(client.PostForm({}, body), -1);
    EXPECT_TRUE(body.empty());
}

TEST_F(NoticeFetchTest, ADrippingPeerIsCutOffAndARedirectOrAnErrorIsNoNotice) {
    THTTPOptions settings;
    settings.URL = Utf8ToWide(url_ + "/drip/" + key_);
    CNoticeHttpClient dripping(settings);
    dripping.SetTrust({WideToPath(TrustedCertificatesPath())});
    // A byte a second passes every check of speed: only the limit on the whole request ends it.
    dripping.SetTotalLimit(3);
    std::string body;
    EXPECT_EQ(dripping.PostForm({}, body), -1);
    EXPECT_NE(dripping.LastError().find("timed out"), std::string::npos) << dripping.LastError();
    EXPECT_TRUE(body.empty());

    // The body of a redirect or of a server error reads like a new notice; neither is taken, nor
    // is the redirect followed.
    const struct {
        std::string mode;
        std::string error;
    } answers[] = {
        {"moved/", "redirect (HTTP 302 to https://elsewhere.invalid/notice)"},
        {"failed/", "answered with HTTP 500"},
    };
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer.mode);
        settings.URL = Utf8ToWide(url_ + "/" + answer.mode + key_);
        CNoticeHttpClient client(settings);
        client.SetTrust({WideToPath(TrustedCertificatesPath())});
        EXPECT_EQ(client.PostForm({}, body), -1);
        EXPECT_TRUE(body.empty());
        EXPECT_NE(client.LastError().find(answer.error), std::string::npos) << client.LastError();
        // The same answers through the fetcher return 0. The time code stays at the value it had
        // before any notice was taken, and no page file appears.
        UseAddress(answer.mode);
        std::wstring page;
        EXPECT_EQ(CNoticeFetcher::FetchNotice(page), 0);
        EXPECT_EQ(CurrentNotice().TimeCode, L"0");
        EXPECT_FALSE(std::filesystem::exists(Data("Temp/Notify.html")));
    }
}

TEST_F(NoticeFetchTest, APeerOfAnotherCaIsNotTrusted) {
    // With the test CA's certificate gone, the peer cannot be verified, so the connection fails
    // before any request is sent.
    std::filesystem::remove(WideToPath(TrustedCertificatesPath()));
    UseAddress();
    Reply("1" + kCode + "<!x>");
    std::wstring page;
    EXPECT_EQ(CNoticeFetcher::FetchNotice(page), 0);
    EXPECT_EQ(Requests(), "");  // refused before anything was sent
}

TEST_F(NoticeFetchTest, TheThreadFetchesAtOnceAndStopsAtOnceDuringAHungRequest) {
    UseAddress();
    Reply("1" + kCode + "<!x>");
    std::atomic<int> arrived{0};
    {
        // Scoped so this fetcher is stopped and gone before the second one starts.
        CNoticeFetcher fetcher;
        ASSERT_TRUE(fetcher.Start([&] { ++arrived; }));
        // The first fetch happens right after Start, without any waiting interval. It calls the
        // callback once and records the page path.
        ASSERT_TRUE(WaitUntil([&] { return arrived.load() == 1; }));
        EXPECT_EQ(CurrentNotice().FilePath, g_DataFolder + L"Temp/Notify.html");
        fetcher.Stop();
        EXPECT_FALSE(fetcher.IsRunning());
    }

    UseAddress("hang/");
    CNoticeFetcher fetcher;
    ASSERT_TRUE(fetcher.Start([&] { ++arrived; }));
    // Waits until the hung request has reached the peer, so Stop comes in the middle of it.
    ASSERT_TRUE(WaitUntil([&] { return Requests().find("LAST_TIME") != std::string::npos; }));
    fetcher.Stop();
    EXPECT_FALSE(fetcher.IsRunning());
    // Stop returns while the request hangs. The callback count stays at one, so the hung request
    // delivered nothing.
    EXPECT_EQ(arrived.load(), 1);
}

}  // namespace
}  // namespace tw::test
