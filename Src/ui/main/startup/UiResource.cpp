/*
 * Decrypts the UI-text file into a string and hands it to the global string table; a failure at
 * either stage shows the same message and returns 0.
 */
#include "ui/main/startup/UiResource.h"

#include "core/xml/EncryptedXmlDocument.h"
#include "stores/MessageHook.h"
#include "ui/controls/texts/UiStringTable.h"

namespace {

constexpr wchar_t kLoadFailed[] = L"Failed to load the UI resource!";

}  // namespace

int LoadUiResource(const std::wstring& programFolder) {
    CEncryptedXmlDocument document;
    if (document.Load(programFolder + kUiResourceFileName, tw::BuiltInStorePassword(), L"UiString") != 0) {
        tw::ShowMessageBox(tw::kProductTitle, kLoadFailed, tw::MessageIcon::Error);
        return 0;
    }
    std::wstring text;
    document.GetXml(text);
    g_UiStringTable.LoadText(std::move(text));
    // A file that decrypts but yields an empty table still counts as failed.
    if (g_UiStringTable.IsEmpty()) {
        tw::ShowMessageBox(tw::kProductTitle, kLoadFailed, tw::MessageIcon::Information);
        return 0;
    }
    return 1;
}
