// The stop request of a transfer, asked from libcurl's progress callback: a stop ends the
// transfer as "Stopped", and a stop check that throws ends it too instead of unwinding through
// the library.
#include "kit/transfer/CurlEasy.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "support/TestSupport.h"

namespace tw::test {
namespace {

std::size_t Keep(char* data, std::size_t size, std::size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

TEST(CurlEasy, StopChecksEndTheTransferWhateverTheyDo) {
    TempDir tmp;
    const std::string content(4 << 20, 'x');
    WriteFileBytes(tmp.path() / "source", content);
    const std::string url = "file://" + (tmp.path() / "source").string();
    struct Case {
        const char* what;
        StopCheck stop;
        CURLcode code;
        bool stopped;
    };
    const Case cases[] = {
        {"never stops", [] { return false; }, CURLE_OK, false},
        {"stops", [] { return true; }, CURLE_ABORTED_BY_CALLBACK, true},
        {"throws", []() -> bool { throw std::runtime_error("broken stop check"); }, CURLE_ABORTED_BY_CALLBACK, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CurlEasy curl;
        ASSERT_TRUE(curl);
        std::string received;
        curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &Keep);
        curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &received);
        curl.SetStopCheck(c.stop);
        EXPECT_EQ(curl.Perform(), c.code);
        EXPECT_EQ(curl.Stopped(), c.stopped);
        EXPECT_EQ(received.size() == content.size(), c.code == CURLE_OK);
    }
}

}  // namespace
}  // namespace tw::test
