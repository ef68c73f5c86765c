#include "ui/dialogs/pages/WizardSimplePages.h"

#include <wx/dcbuffer.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <ctime>
#include <cwctype>
#include <memory>
#include <optional>

#include "core/program/TaskTable.h"
#include "core/records/TaskType.h"
#include "core/text/NoCase.h"
#include "engine/text/WideTextHelpers.h"
#include "res/templates/WizardPageIds.h"
#include "res/templates/WizardTemplates.h"
#include "ui/controls/widgets/ImageResources.h"
#include "ui/dialogs/connection/ConnectWaitDlg.h"
#include "ui/dialogs/pages/SummaryObjects.h"
#include "ui/dialogs/pages/TaskNameCheck.h"
#include "ui/dialogs/pages/TaskSummary.h"
#include "ui/dialogs/pages/WizardNavigator.h"

namespace {

// The id of the task of that name in any letter case, deleted tasks included; -1 when none.
int FindTaskIdByAnyCaseName(const std::wstring& name) {
    const auto table = tw::LockTaskTable();
    for (const auto& item : g_TaskList) {
        if (tw::EqualsNoCase(item.Task.Name, name)) return item.Task.ID;
    }
    return -1;
}

// Only these read their selection from a source server that the summary may ask.
bool AsksTheSourceServer(std::optional<TaskType> type) {
    if (!type) return false;
    switch (*type) {
        case TaskType::BackupToFiles:
        case TaskType::BackupToServer:
        case TaskType::RestoreFromServer:
            return true;
        case TaskType::BackupToDatabase:
        case TaskType::RestoreFromFiles:
        case TaskType::RestoreFromDatabase:
        case TaskType::SqlScript:
            return false;
    }
    return false;
}

}  // namespace

std::wstring WelcomeSentence(const std::wstring& typeName) {
    std::wstring name = typeName;
    if (!name.empty()) name[0] = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(name[0])));
    return L"Create a new task to automatically " + name + L" on schedule.";
}

CWizardWelcomePage::CWizardWelcomePage(CTaskSheet& sheet, wxWindow* parent)
    : CWizardPage(*WizardPageTemplate(IDD_WIZARD_WELCOME), sheet, parent) {}

void CWizardWelcomePage::OnInitDialog() {
    CWizardPage::OnInitDialog();
    if (wxWindow* title = FormView().Window(IDC_WIZARD_TITLE)) {
        title->SetFont(wxFont(wxFontInfo(20).Family(wxFONTFAMILY_SWISS).Bold()));
    }
    FormView().SetText(IDC_WELCOME_SENTENCE, WelcomeSentence(OwnerSheet().TypeName()));
    picture_ = LoadImageBitmap(kImageWelcomePicture);
    wxWindow* place = FormView().Window(IDC_WELCOME_PICTURE);
    if (place) {
        place->SetBackgroundStyle(wxBG_STYLE_PAINT);
        place->Bind(wxEVT_PAINT, [this](wxPaintEvent&) { PaintPicture(); });
    }
    // The picture takes the left third, the texts stand at the top of the rest and wrap.
    const auto take = [](wxWindow* window) {
        if (window && window->GetContainingSizer()) window->GetContainingSizer()->Detach(window);
        return window;
    };
    const int textWidth = FromDIP(440);
    auto* texts = new wxBoxSizer(wxVERTICAL);
    for (const int id : {IDC_WIZARD_TITLE, IDC_WIZARD_DESCRIPTION, IDC_WELCOME_SENTENCE}) {
        auto* text = dynamic_cast<wxStaticText*>(take(FormView().Window(id)));
        if (!text) continue;
        text->Wrap(textWidth);
        texts->Add(text, 0, wxBOTTOM, FromDIP(id == IDC_WIZARD_TITLE ? 18 : 12));
    }
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    if (take(place)) {
        // The picture's third of the page: at least as wide as its narrowest drawing.
        place->SetMinSize(FromDIP(wxSize(160, 300)));
        row->Add(place, 1, wxEXPAND);
    }
    row->Add(texts, 2, wxALL, FromDIP(16));
    row->SetMinSize(wxSize(textWidth * 3 / 2 + FromDIP(32), FromDIP(300)));
    SetSizer(row, true);
    // The least size the page took with its texts in the template's grid, before they were
    // wrapped, would make the wizard as wide as the longest of them.
    row->SetSizeHints(this);
}

void CWizardWelcomePage::PaintPicture() {
    wxWindow* place = FormView().Window(IDC_WELCOME_PICTURE);
    wxAutoBufferedPaintDC dc(place);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    if (picture_.IsOk()) StretchDrawBitmap(dc, wxRect(), wxRect(place->GetClientSize()), picture_);
}

CWizardTaskNamePage::CWizardTaskNamePage(CTaskSheet& sheet, wxWindow* parent)
    : CWizardPage(*WizardPageTemplate(IDD_WIZARD_TASK_NAME), sheet, parent) {}

void CWizardTaskNamePage::OnInitDialog() {
    CWizardPage::OnInitDialog();
    BindString(IDC_TASK_NAME, GetTaskRecord().Name);
    BindString(IDC_TASK_COMMENT, GetTaskRecord().Comments);
    if (wxWindow* comment = FormView().Window(IDC_TASK_COMMENT)) comment->SetMinSize(wxSize(-1, FromDIP(120)));
}

int CWizardTaskNamePage::EnterPage() {
    if (wxWindow* name = FormView().Window(IDC_TASK_NAME)) name->SetFocus();
    return CWizardPage::EnterPage();
}

int CWizardTaskNamePage::ValidateAndSave() {
    const std::wstring name = FormView().GetText(IDC_TASK_NAME);
    switch (CheckTaskName(name, GetTaskRecord().ID, FindTaskIdByAnyCaseName)) {
        case TTaskNameCheck::Taken:
            Warn(kTaskNameTaken, IDC_TASK_NAME);
            return 0;
        case TTaskNameCheck::Empty:
            Warn(L"Please enter the Task Name.", IDC_TASK_NAME);
            return 0;
        case TTaskNameCheck::Accepted:
            break;
    }
    SaveBoundValues();
    return 1;
}

CWizardTaskInformationPage::CWizardTaskInformationPage(CTaskSheet& sheet, wxWindow* parent)
    : CWizardPage(*WizardPageTemplate(IDD_WIZARD_TASK_INFORMATION), sheet, parent) {}

void CWizardTaskInformationPage::OnInitDialog() {
    CWizardPage::OnInitDialog();
    const auto lines = TextLines(PageText());
    if (lines.size() > 1) FormView().SetText(IDC_SUMMARY_LINE, lines[1]);
    if (wxWindow* summary = FormView().Window(IDC_SUMMARY)) summary->SetMinSize(wxSize(-1, FromDIP(180)));
}

// The summary counts every object the task covers: databases chosen whole that the task lists
// by name only have their objects read from the source server first.
TSummaryFacts CWizardTaskInformationPage::GatherFacts() {
    TSummaryFacts facts;
    facts.Now = static_cast<std::int64_t>(std::time(nullptr));
    const TTask& task = GetTaskRecord();
    if (!AsksTheSourceServer(TaskTypeOf(task.Type))) return facts;
    auto work = std::make_shared<TSummaryObjectsWork>();
    work->Names = DatabasesListedByNameOnly(task.BackupOptions);
    if (work->Names.empty()) return facts;
    work->Connection = task.SourceServer;
    // The worker keeps its own work: one left running after a stop touches nothing of the page's.
    CConnectWaitDlg wait(
        OwnerSheet().SheetWindow(), [work] { return RunSummaryObjectsWork(*work); }, &work->Collecting,
        [work] { StopServerWork(*work); }, kConnectWaitLimit);
    const int answer = wait.ShowModal();
    const TWaitEnd end = wait.End();
    if (answer == wxID_OK && end.Ended) {
        facts.Loaded = work->Loaded;
    } else if (end.Ended && !end.TimedOut && !end.Cancelled) {
        facts.NotCounted = L"Error NO. " + std::to_wstring(work->ErrorNo) + L" " + work->ErrorText;
    } else if (end.Cancelled) {
        facts.NotCounted = L"the reading was cancelled.";
    } else {
        int errorNo = 0;
        std::wstring errorText;
        SetNoAnswerError(errorNo, errorText);
        facts.NotCounted = L"Error NO. " + std::to_wstring(errorNo) + L" " + errorText;
    }
    return facts;
}

int CWizardTaskInformationPage::EnterPage() {
    // The edit shows line feeds only.
    std::wstring text = BuildTaskSummary(GetTaskRecord(), OwnerSheet().TypeName(), GatherFacts());
    text = ReplaceAll(text, L"\r\n", L"\n");
    FormView().SetText(IDC_SUMMARY, text);
    return CWizardPage::EnterPage();
}
