#include "ui/main/history/FileManager.h"

#include <gio/gio.h>

#include <memory>

#include "platform/PathText.h"
#include "stores/MessageHook.h"
#include "ui/controls/texts/OpenerTexts.h"
#include "ui/controls/widgets/DesktopOpener.h"

namespace tw::ui {

namespace {

constexpr char kBusName[] = "org.freedesktop.FileManager1";
constexpr char kObjectPath[] = "/org/freedesktop/FileManager1";
// A file manager that has to start first may take a moment; a bus without one answers at once.
constexpr int kCallTimeoutMs = 10000;

struct GFree {
    void operator()(gchar* text) const { g_free(text); }
};
struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct GVariantUnref {
    void operator()(GVariant* value) const { g_variant_unref(value); }
};

// One call of the file manager's interface with one URI; true when it answered.
bool CallFileManager(const char* method, const std::string& uri) {
    if (uri.empty()) return false;
    GError* raw = nullptr;
    const std::unique_ptr<GDBusConnection, GObjectUnref> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
    std::unique_ptr<GError, GErrorFree> error(raw);
    if (!bus) return false;
    const char* uris[] = {uri.c_str(), nullptr};
    raw = nullptr;
    const std::unique_ptr<GVariant, GVariantUnref> reply(g_dbus_connection_call_sync(
        bus.get(), kBusName, kObjectPath, kBusName, method, g_variant_new("(^ass)", uris, ""), nullptr,
        G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &raw));
    error.reset(raw);
    return reply != nullptr;
}

void TellNoFileManager(const std::wstring& folder, const std::wstring& reason) {
    ShowMessageBox(kProductTitle, NoFileManagerMessage(folder, reason), MessageIcon::Error);
}

std::wstring FolderOfFile(const std::wstring& file) {
    const std::size_t slash = file.find_last_of(L'/');
    return slash == std::wstring::npos ? std::wstring() : file.substr(0, slash + 1);
}

}  // namespace

std::string FileUri(const std::wstring& path) {
    if (path.empty() || path.front() != L'/') return {};
    const std::unique_ptr<gchar, GFree> uri(g_filename_to_uri(WideToPath(path).c_str(), nullptr, nullptr));
    return uri ? std::string(uri.get()) : std::string();
}

bool OpenFolderWithXdgOpen(const std::wstring& folder) {
    if (folder.empty()) return false;
    // A command that shows nothing would look as if it could not act: the user is told, as for
    // a page no browser could show, with the folder to open by hand.
    const std::wstring reason = StartDesktopOpener(
        WideToPath(folder).string(), [folder](const std::wstring& late) { TellNoFileManager(folder, late); });
    if (reason.empty()) return true;
    TellNoFileManager(folder, reason);
    return false;
}

bool ShowFileInFileManager(const std::wstring& file) {
    return CallFileManager("ShowItems", FileUri(file)) || OpenFolderWithXdgOpen(FolderOfFile(file));
}

bool ShowFolderInFileManager(const std::wstring& folder) {
    return CallFileManager("ShowFolders", FileUri(folder)) || OpenFolderWithXdgOpen(folder);
}

}  // namespace tw::ui
