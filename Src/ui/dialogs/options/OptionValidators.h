// The checks every option dialog makes on OK: each reads one control of the dialog's form view
// and, when it fails, gives the warning to show and the control to focus.
#pragma once

#include <optional>
#include <string>

#include "ui/controls/forms/FormView.h"

struct TCheckFailure {
    std::wstring Message;
    int FocusId = 0;

    bool operator==(const TCheckFailure&) const = default;
};

using TCheckResult = std::optional<TCheckFailure>;

// "Please enter the %s." when the text is empty (spaces count as text).
TCheckResult RequireText(const CFormView& view, int id, const std::wstring& name);
// Digits only, read as a decimal number, between the bounds (both included).
TCheckResult RequireNumberInRange(const CFormView& view, int id, const std::wstring& name, int minimum, int maximum);
TCheckResult RequireSelection(const CFormView& view, int id, const std::wstring& name);
// The text names a file that opens for reading.
TCheckResult RequireExistingFile(const CFormView& view, int id, const std::wstring& name);
// The text names a Unix socket.
TCheckResult CheckSocketFile(const CFormView& view, int id, const std::wstring& name);
// The proxy settings have a host; else the focus goes to `focusId`.
TCheckResult CheckProxySet(const std::wstring& proxyHost, int focusId);

// The value of a number edit the checks passed (0 for any other text).
int ReadDecimalDigits(const std::wstring& text);
