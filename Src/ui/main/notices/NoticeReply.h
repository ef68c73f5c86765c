// The notice server's reply, read apart from any transfer: "0" (nothing new) or "1", a 19-
// character time code, an optional window size "[w*h]" and the page from "<!" on.
#pragma once

#include <string>

struct TNoticeReply {
    static constexpr int kMinWidth = 320;
    static constexpr int kMinHeight = 240;

    bool IsNew = false;
    std::wstring TimeCode;
    int Width = kMinWidth;
    int Height = kMinHeight;
    // From "<!" to the end; empty when the reply held no page.
    std::wstring Page;
};

// Only the first 10 characters are looked at for the "0" or "1"; what stands before it is
// skipped.
TNoticeReply ParseNoticeReply(std::wstring text);

// The reply's bytes as text: UTF-8 when they are valid UTF-8, else code page 437.
std::wstring DecodeNoticeBody(const std::string& bytes);
