#include "ui/main/OpenUrl.h"

#include <wx/utils.h>

#include <array>
#include <cwctype>

namespace tw {
namespace {

bool StartsWithNoCase(const std::wstring& text, std::wstring_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::towlower(static_cast<wint_t>(text[i])) != static_cast<wint_t>(prefix[i])) return false;
    }
    return true;
}

}  // namespace

std::wstring WebAddress(WebPage page) {
    switch (page) {
    case WebPage::Home: return L"https://tarnwell.example/";
    }
    return {};
}

bool IsOpenableUrl(const std::wstring& address) {
    for (const std::wstring_view scheme : {std::wstring_view(L"http://"), std::wstring_view(L"https://")}) {
        if (StartsWithNoCase(address, scheme) && address.size() > scheme.size()) return true;
    }
    return false;
}

}  // namespace tw

int OpenUrl(const std::wstring& address) {
    if (!tw::IsOpenableUrl(address)) return 0;
    const wxString url(address);
    const wxString program("xdg-open");
    const std::array<const wchar_t*, 3> argv{program.wc_str(), url.wc_str(), nullptr};
    return wxExecute(argv.data(), wxEXEC_ASYNC) > 0 ? 1 : 0;
}

int OpenHomePage() { return OpenUrl(tw::WebAddress(tw::WebPage::Home)); }
