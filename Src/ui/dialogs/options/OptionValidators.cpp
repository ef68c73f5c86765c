/*
 * Implements the field checks the option pages run on OK. Each reads one control through the form
 * view and returns either nothing or a warning text with the control to focus. The file checks
 * also consult the file system, and the number check relies on ReadDecimalDigits clamping large
 * values.
 */
#include "ui/dialogs/options/OptionValidators.h"

#include <sys/stat.h>

#include <cstdio>
#include <cwchar>
#include <fstream>

#include "platform/PathText.h"
#include "platform/TextCodec.h"

namespace {

std::wstring Format(const wchar_t* pattern, const std::wstring& name) {
    std::wstring text(pattern);
    // Only the first "%s" is replaced.
    if (const auto at = text.find(L"%s"); at != std::wstring::npos) text.replace(at, 2, name);
    return text;
}

bool OpensForReading(const std::wstring& path) {
    if (path.empty()) return false;
    std::ifstream file(tw::WideToPath(path), std::ios::binary);
    struct stat info {};
    // The file must open and stat must say it is not a folder, so a folder is refused even where
    // it opens as a stream.
    return file.is_open() && ::stat(tw::WideToUtf8(path).c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

constexpr wchar_t kEnterThe[] = L"Please enter the %s.";
constexpr wchar_t kValidFile[] = L"Please select or enter a valid file into %s.";

}  // namespace

TCheckResult RequireText(const CFormView& view, int id, const std::wstring& name) {
    if (!view.GetText(id).empty()) return std::nullopt;
    return TCheckFailure{Format(kEnterThe, name), id};
}

int ReadDecimalDigits(const std::wstring& text) {
    long long value = 0;
    for (const wchar_t c : text) {
        // Any non-digit makes the whole value 0.
        if (c < L'0' || c > L'9') return 0;
        value = value * 10 + (c - L'0');
        // Clamped rather than wrapped: "3000000000" gives 2147483647.
        if (value > 0x7fffffffLL) return 0x7fffffff;
    }
    return static_cast<int>(value);
}

TCheckResult RequireNumberInRange(const CFormView& view, int id, const std::wstring& name, int minimum, int maximum) {
    const std::wstring text = view.GetText(id);
    // Empty text, signs, spaces and other non-digits fail: "-5" and " 7" are refused, while "007"
    // reads as 7.
    bool digits = !text.empty();
    for (const wchar_t c : text) digits = digits && c >= L'0' && c <= L'9';
    if (digits) {
        const int value = ReadDecimalDigits(text);
        // With a maximum of 99999, "3000000000" clamps to 2147483647 and is refused.
        if (value >= minimum && value <= maximum) return std::nullopt;
    }
    wchar_t message[512];
    std::swprintf(message, std::size(message), L"Please enter a number between %d and %d into %ls.", minimum, maximum,
                  name.c_str());
    return TCheckFailure{message, id};
}

TCheckResult RequireSelection(const CFormView& view, int id, const std::wstring& name) {
    // Any selection index of 0 or more passes.
    if (view.GetSelection(id) >= 0) return std::nullopt;
    return TCheckFailure{Format(L"Please select the %s.", name), id};
}

TCheckResult RequireExistingFile(const CFormView& view, int id, const std::wstring& name) {
    if (OpensForReading(view.GetText(id))) return std::nullopt;
    return TCheckFailure{Format(kValidFile, name), id};
}

TCheckResult CheckSocketFile(const CFormView& view, int id, const std::wstring& name) {
    const std::wstring path = view.GetText(id);
    struct stat info {};
    // stat follows symbolic links, so a link to a socket passes too.
    if (!path.empty() && ::stat(tw::WideToUtf8(path).c_str(), &info) == 0 && S_ISSOCK(info.st_mode))
        return std::nullopt;
    return TCheckFailure{Format(kValidFile, name), id};
}

TCheckResult CheckProxySet(const std::wstring& proxyHost, int focusId) {
    if (!proxyHost.empty()) return std::nullopt;
    return TCheckFailure{L"Please set the Options if you want to Use Proxy Server.", focusId};
}
