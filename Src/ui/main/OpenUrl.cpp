/*
 * Maps the program's web pages to addresses and opens an address in the browser, reporting 1 or 0.
 */
#include "ui/main/OpenUrl.h"

#include "ui/controls/HtmlCtrl.h"

namespace tw {

std::wstring WebAddress(WebPage page) {
    switch (page) {
    case WebPage::Home: return L"https://tarnwell.example/";
    }
    return {};
}

}  // namespace tw

int OpenUrl(const std::wstring& address) { return OpenInBrowser(wxString(address)) ? 1 : 0; }

int OpenHomePage() { return OpenUrl(tw::WebAddress(tw::WebPage::Home)); }
