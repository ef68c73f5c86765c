/*
 * After the base's init, binds each field of the copied record to its control and makes the level
 * label and level depend on the compress check box.
 */
#include "ui/main/dialogs/SampleDialog.h"

#include "res/templates/SampleTemplate.h"

CSampleDialog::CSampleDialog(const TSampleRecord& record, wxWindow* parent)
    : CVexaCustomDialog(SampleDialogTemplate(), parent), record_(record) {}

void CSampleDialog::OnInitDialog() {
    CVexaCustomDialog::OnInitDialog();
    BindString(kSampleName, record_.Name);
    BindInt(kSampleCompress, record_.Compress);
    BindInt(kSampleLevel, record_.Level);
    BindInt(kSampleOverwrite, record_.Exists);
    BindString(kSampleCharset, record_.Charset);
    AddDependants(kSampleCompress, {kSampleLevelLabel, kSampleLevel, kEndOfIds});
}
