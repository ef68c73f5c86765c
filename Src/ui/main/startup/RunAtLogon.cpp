/*
 * Writes or removes an XDG autostart desktop entry for the executable, quoting its path for the
 * Exec key and then applying the entry's string escapes over that quoting.
 */
#include "ui/main/startup/RunAtLogon.h"

#include <system_error>

#include "core/files/AtomicFile.h"
#include "platform/KnownFolders.h"

namespace tw {
namespace {

// A value of string type in a desktop entry: these characters are written escaped.
std::string EscapeStringValue(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

std::filesystem::path AutostartFilePath() { return ConfigFolder() / "autostart" / "tarnwell.desktop"; }

std::string DesktopExecValue(const std::filesystem::path& program) {
    // Inside a quoted argument '"', '`', '$' and '\' take a backslash; '%' would start a field
    // code anywhere.
    std::string quoted = "\"";
    // Example: /opt/t$x becomes "/opt/t\$x" with its quotes, and the string escape then doubles
    // that backslash. A '%' is doubled to '%%'.
    for (const char c : program.native()) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    // The Exec quoting is done first and the string escapes over it, so a reader of the entry
    // undoes them in the opposite order.
    return EscapeStringValue(quoted);
}

int WriteRunAtLogon(int on, const std::filesystem::path& program, const std::filesystem::path& entryFile) {
    std::error_code error;
    if (on != 1) {
        // std::filesystem::remove reports no error for a missing file, so turning off an entry
        // that was never written returns 1.
        std::filesystem::remove(entryFile, error);
        return error ? 0 : 1;
    }
    if (program.empty()) return 0;
    // The autostart folder may not exist yet under the config folder.
    std::filesystem::create_directories(entryFile.parent_path(), error);
    if (error) return 0;
    const std::string entry =
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Tarnwell for MySQL\n"
        "Exec=" +
        DesktopExecValue(program) +
        "\n"
        "Terminal=false\n"
        "X-GNOME-Autostart-enabled=true\n";
    return WriteFileAtomically(entryFile, entry) ? 1 : 0;
}

}  // namespace tw

int SetRunAtLogon(int on) { return tw::WriteRunAtLogon(on, tw::ExecutablePath(), tw::AutostartFilePath()); }
