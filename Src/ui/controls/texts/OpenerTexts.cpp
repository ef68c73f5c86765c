#include "ui/controls/texts/OpenerTexts.h"

#include <cstring>

#include "platform/TextCodec.h"

namespace tw::ui {

namespace {

std::wstring OpenerSays(const std::string& what) { return Utf8ToWide(std::string(kDesktopOpener) + ": " + what); }

}  // namespace

std::wstring OpenerStartReason(int error) {
    char buffer[256] = {};
    // The GNU form returns the text, in the buffer or a static one.
    return OpenerSays(::strerror_r(error, buffer, sizeof buffer));
}

std::wstring OpenerExitReason(int exitCode) {
    // The opener's documented exit codes; any other is not the opener's own failure.
    switch (exitCode) {
        case 1:
            return OpenerSays("the address was refused (exit code 1)");
        case 2:
            return OpenerSays("the file does not exist (exit code 2)");
        case 3:
            return OpenerSays("no program to open it was found (exit code 3)");
        case 4:
            return OpenerSays("the program to open it failed (exit code 4)");
        default:
            return {};
    }
}

std::wstring NoBrowserMessage(const std::wstring& page, const std::wstring& reason) {
    return L"No browser could be started to show\n" + page + L"\n\n" + reason + L"\n\nOpen it in a browser by hand.";
}

std::wstring NoFileManagerMessage(const std::wstring& folder, const std::wstring& reason) {
    return L"No file manager could be started to show\n" + folder + L"\n\n" + reason +
           L"\n\nOpen the folder in a file manager by hand.";
}

}  // namespace tw::ui
