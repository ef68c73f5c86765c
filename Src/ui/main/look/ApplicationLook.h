// The look of the program (32831 blue, 32832 black, 32833 silver, 32834 aqua) and the settings
// file that keeps it. Only the look survives a restart: start-up wipes whatever else the
// windows left in that file.
#pragma once

#include <filesystem>
#include <memory>

class wxFileConfig;

inline constexpr int kLookBlue = 32831;
inline constexpr int kLookBlack = 32832;
inline constexpr int kLookSilver = 32833;
inline constexpr int kLookAqua = 32834;

class CApplicationLook {
public:
    // ConfigFolder()/Corvane/Hollenby.conf.
    static std::filesystem::path DefaultSettingsFile();

    explicit CApplicationLook(std::filesystem::path settingsFile = DefaultSettingsFile());
    ~CApplicationLook();

    // Reads "Settings/ApplicationLook" (blue when absent), empties the file and applies the look,
    // which writes it back.
    void InitRegistryAndLook();
    // A known look becomes the program's look; any value is stored.
    void ApplyApplicationLook(int look);
    int Look() const { return look_; }

private:
    std::filesystem::path file_;
    std::unique_ptr<wxFileConfig> config_;
    int look_ = kLookBlue;
};
