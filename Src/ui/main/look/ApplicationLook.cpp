/*
 * Keeps the program's look in a settings file. InitRegistryAndLook opens the file, reads the
 * stored look, deletes every entry and writes the look back through ApplyApplicationLook. Before
 * InitRegistryAndLook has run there is no config_, so ApplyApplicationLook only sets look_ and
 * stores nothing.
 */
#include "ui/main/look/ApplicationLook.h"

#include <wx/fileconf.h>
#include <wx/log.h>

#include <system_error>

#include "platform/KnownFolders.h"

namespace {

constexpr char kLookKey[] = "/Settings/ApplicationLook";

}  // namespace

std::filesystem::path CApplicationLook::DefaultSettingsFile() {
    return tw::ConfigFolder() / "Corvane" / "Hollenby.conf";
}

CApplicationLook::CApplicationLook(std::filesystem::path settingsFile) : file_(std::move(settingsFile)) {}

CApplicationLook::~CApplicationLook() = default;

void CApplicationLook::InitRegistryAndLook() {
    std::error_code error;
    // The error is ignored; if the folder is missing, the read below falls back to blue.
    std::filesystem::create_directories(file_.parent_path(), error);
    // A damaged settings file only costs the look.
    const wxLogNull quiet;
    config_ = std::make_unique<wxFileConfig>(wxString(), wxString(), wxString(file_.string()), wxString(),
                                             wxCONFIG_USE_LOCAL_FILE);
    const int look = static_cast<int>(config_->ReadLong(kLookKey, kLookBlue));
    config_->DeleteAll();
    ApplyApplicationLook(look);
}

void CApplicationLook::ApplyApplicationLook(int look) {
    // A value outside blue to aqua leaves look_ unchanged but is still written: storing 5 keeps
    // the current look.
    if (look >= kLookBlue && look <= kLookAqua) look_ = look;
    if (!config_) return;
    const wxLogNull quiet;
    config_->Write(kLookKey, static_cast<long>(look));
    config_->Flush();
}
