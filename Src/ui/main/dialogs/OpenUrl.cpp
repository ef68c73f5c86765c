/*
 * Maps each program page to its fixed address and opens addresses through OpenInBrowser, turning
 * its result into 1 or 0.
 */
#include "ui/main/dialogs/OpenUrl.h"

#include "ui/controls/widgets/DesktopOpener.h"

namespace tw {

std::wstring WebAddress(WebPage page) {
    switch (page) {
        case WebPage::Home:
            return L"https://tarnwell.example/";
        case WebPage::Help:
            return L"https://tarnwell.example/help/";
        case WebPage::MoreHelp:
            return L"https://tarnwell.example/help/guide/";
        case WebPage::Questions:
            return L"https://tarnwell.example/faq/";
        case WebPage::Contact:
            return L"https://tarnwell.example/contact/";
    }
    // Reached only for a value outside the enum, which gives an empty address.
    return {};
}

}  // namespace tw

int OpenUrl(const std::wstring& address) { return OpenInBrowser(wxString(address)) ? 1 : 0; }

int OpenHomePage() { return OpenUrl(tw::WebAddress(tw::WebPage::Home)); }
