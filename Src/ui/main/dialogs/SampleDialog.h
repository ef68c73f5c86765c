// The dialog of the sample template: one value of each kind bound, a check box that enables
// the level, a group of radio buttons. It shows how a dialog is built on the base and serves
// the review of the layout and the tests of the base on a display.
#pragma once

#include <string>

#include "ui/controls/forms/VexaCustomDialog.h"

struct TSampleRecord {
    std::wstring Name = L"Nightly";
    int Compress = 2;  // indeterminate: the level is greyed
    int Level = 6;
    int Exists = 1;
    std::wstring Charset = L"LATIN";
};

class CSampleDialog : public CVexaCustomDialog {
public:
    // Edits a copy of `record`; Record() holds the values after OK.
    CSampleDialog(const TSampleRecord& record, wxWindow* parent);

    const TSampleRecord& Record() const { return record_; }

protected:
    void OnInitDialog() override;

private:
    TSampleRecord record_;
};
