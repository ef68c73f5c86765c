/*
 * Parses the notice server's reply by consuming the text from the front. The steps are the flag
 * within the first ten characters, a 19-character time code, an optional "[w*h]" size and the page
 * from "<!". Numbers are clamped while they are read, so no size can overflow. DecodeNoticeBody
 * picks the encoding by converting the bytes to wide text and back.
 */
#include "ui/main/notices/NoticeReply.h"

#include <algorithm>
#include <cwctype>

#include "platform/TextCodec.h"

namespace {

constexpr std::size_t kDecisionWindow = 10;
constexpr std::size_t kTimeCodeLength = 19;
// Far above any screen; the window is clamped to the work area anyway.
constexpr long kLargestSide = 100000;

// The leading decimal number of the text, as the C library reads one: spaces, a sign, digits;
// 0 without digits.
int DecimalValue(const std::wstring& text) {
    std::size_t at = 0;
    while (at < text.size() && std::iswspace(static_cast<wint_t>(text[at]))) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == L'-' || text[at] == L'+')) negative = text[at++] == L'-';
    long value = 0;
    for (; at < text.size() && text[at] >= L'0' && text[at] <= L'9'; ++at)
        value = std::min(value * 10 + (text[at] - L'0'), kLargestSide);
    return static_cast<int>(negative ? -value : value);
}

// Found at a position of at least 1.
bool FoundAfterStart(std::size_t position) { return position != std::wstring::npos && position >= 1; }

// Example: for "[800*600]<!x", star is 4, so width is read from "800" and the text becomes
// "600]<!x". Then close is 3, so height is read from "600", leaving "<!x". Without a ']', the
// width is read but neither size is applied.
void ReadWindowSize(std::wstring& text, TNoticeReply& reply) {
    const std::size_t star = text.find(L'*');
    if (FoundAfterStart(star)) {
        text.erase(0, 1);
        const int width = DecimalValue(text.substr(0, star - 1));
        text.erase(0, star);
        const std::size_t close = text.find(L']');
        if (FoundAfterStart(close)) {
            const int height = DecimalValue(text.substr(0, close));
            text.erase(0, close + 1);
            reply.Width = std::max(width, TNoticeReply::kMinWidth);
            reply.Height = std::max(height, TNoticeReply::kMinHeight);
        }
    }
    const std::size_t page = text.find(L"<!");
    // Text between the size and the page is dropped, including a bracket that was not parsed.
    if (FoundAfterStart(page)) text.erase(0, page);
}

}  // namespace

TNoticeReply ParseNoticeReply(std::wstring text) {
    TNoticeReply reply;
    bool announced = false;
    // Example: "xx0..." skips two characters and returns not-new at the third. A reply whose first
    // ten characters hold neither '0' nor '1' is also not new.
    for (std::size_t taken = 0; taken < kDecisionWindow && !text.empty(); ++taken) {
        const wchar_t first = text.front();
        text.erase(0, 1);
        if (first == L'0') return reply;
        if (first == L'1') {
            announced = true;
            break;
        }
    }
    if (!announced) return reply;
    reply.IsNew = true;
    // When fewer than 19 characters remain, the time code is shorter and the rest is empty.
    reply.TimeCode = text.substr(0, kTimeCodeLength);
    text.erase(0, std::min(kTimeCodeLength, text.size()));
    if (text.starts_with(L"[")) ReadWindowSize(text, reply);
    // Without "<!" at the front the page stays empty, although the reply still counts as new.
    if (text.starts_with(L"<!")) reply.Page = std::move(text);
    return reply;
}

std::wstring DecodeNoticeBody(const std::string& bytes) {
    std::wstring text = tw::Utf8ToWide(bytes);
    // The bytes are taken as UTF-8 only when the round trip gives them back unchanged.
    if (tw::WideToUtf8(text) == bytes) return text;
    return tw::Cp437ToWide(bytes);
}
