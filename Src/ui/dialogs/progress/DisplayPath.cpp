/*
 * Fits a path into at most 72 characters for a one-line status text, trying a form that keeps the
 * head and the file name before falling back to a plain cut.
 */
#include "ui/dialogs/progress/DisplayPath.h"

namespace {

constexpr std::size_t kMaxShown = 72;
constexpr std::size_t kHeadWhenCut = 69;

}  // namespace

std::wstring ShortenPathForDisplay(const std::wstring& path) {
    if (path.size() <= kMaxShown) return path;
    const std::size_t first = path.find(L'/');
    const std::size_t second = first == std::wstring::npos ? first : path.find(L'/', first + 1);
    const std::size_t last = path.rfind(L'/');
    if (second != std::wstring::npos && second < last) {
        std::wstring shown = path.substr(0, second + 1) + L"..." + path.substr(last);
        if (shown.size() <= kMaxShown) return shown;
    }
    // 69 characters and the three dots make exactly 72.
    return path.substr(0, kHeadWhenCut) + L"...";
}
