/*
 * Provides the pages that choose a MySQL connection for a task's source or destination. The shared
 * base builds the connection tabs and keeps the saved-connection list naming whatever the fields
 * hold. It also fills a database drop-down from the server just before the drop-down opens, and
 * reads catalogues into the task. In the wizard, the source pages read the server's or one
 * database's objects into BackupOptions.arrDatabase before storing the connection. The destination
 * pages store first, check the copy, and put the task back as it was when the check refuses or the
 * user declines. Saved connections are read under g_ConnectionsLock.
 */
#include "ui/dialogs/pages/WizardServerPages.h"

#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/sizer.h>

#include <algorithm>
#include <optional>

#include "core/program/ProgramGlobals.h"
#include "core/records/SelectionRecords.h"
#include "core/records/TaskType.h"
#include "core/text/NoCase.h"
#include "res/templates/ConnectionDialogIds.h"
#include "res/templates/WizardPageIds.h"
#include "res/templates/WizardTemplates.h"
#include "stores/ConnectionsFile.h"
#include "stores/SavedConnections.h"
#include "ui/controls/forms/InputSnapshot.h"
#include "ui/controls/forms/UiMessageBox.h"
#include "ui/controls/widgets/ControlEvents.h"
#include "ui/controls/widgets/MyComboBox.h"
#include "ui/dialogs/connection/ConnectWaitDlg.h"
#include "ui/dialogs/connection/ConnectWork.h"
#include "ui/dialogs/connection/CopyCheckWait.h"
#include "ui/dialogs/connection/MyErrorMsBox.h"
#include "ui/dialogs/connection/MysqlConfigDlg.h"
#include "ui/dialogs/connection/MysqlOptionTab.h"
#include "ui/dialogs/connection/SavedConnectionMatch.h"

namespace {

constexpr wchar_t kCollectServer[] =
    L"Collecting the details of the server's databases may take several minutes when it holds many of "
    L"them.\n\nDo you want to continue?";
constexpr wchar_t kCollectDatabase[] =
    L"Collecting the details of the database may take several minutes when it holds many objects.\n\nDo "
    L"you want to continue?";
constexpr wchar_t kEmptySourceList[] =
    L"If the source database list is empty, or you \nhave not enough privileges to SHOW DATABASES, \nplease "
    L"manually enter the source database.";

constexpr wchar_t kOtherDestination[] =
    L"\n\nPlease choose another destination, or a login there that may drop and create the database.";
constexpr wchar_t kKeepUnchecked[] =
    L"\n\nThe copy could not be checked now; its run checks again before it changes anything. Do you want to "
    L"keep these settings?";


// Returns an empty string when the text is all whitespace. For example, "  db \n" becomes "db".
std::wstring Trimmed(const std::wstring& text) {
    const auto first = text.find_first_not_of(L" \t\r\n");
    if (first == std::wstring::npos) return {};
    return text.substr(first, text.find_last_not_of(L" \t\r\n") - first + 1);
}

}  // namespace

CWizardServerPageBase::CWizardServerPageBase(int templateId, bool source, CTaskSheet& sheet, wxWindow* parent)
    : CWizardPage(*WizardPageTemplate(templateId), sheet, parent), source_(source) {
    Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& event) {
        // Events from other combo boxes are passed on untouched.
        if (event.GetId() != IDC_CONNECTIONS) return event.Skip();
        ChooseSavedConnection(event.GetSelection());
    });
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { SaveShownConnection(); }, IDC_SAVE_CONNECTION);
}

TConnection& CWizardServerPageBase::TaskConnection() {
    return source_ ? GetTaskRecord().SourceServer : GetTaskRecord().DestinationServer;
}

void CWizardServerPageBase::OnInitDialog() {
    CWizardPage::OnInitDialog();
    if (wxWindow* place = FormView().Window(IDC_CONNECTION_TABS)) {
        // The source tabs tell the sheet of every edit (the editor's change notice).
        std::function<void()> changed;
        // Only the source pages pass a non-empty callback; the destination tabs report no changes
        // to the sheet.
        if (source_) changed = [this] { OwnerSheet().OnConnectionChanged(); };
        tab_ = new CMysqlOptionTab(place, TaskConnection(), changed);
        // Every change to the shown settings matches the list again, so its text follows the
        // fields.
        tab_->Page().OnShownSettingsChanged = [this] { NameMatchingConnection(); };
        // The place is as large as the tabs ask for at each layout (a sheet on a narrow screen
        // narrows them): a least size fixed now would keep their first width.
        place->SetMinSize(wxDefaultSize);
        place->InvalidateBestSize();
    }
    // The list names what the fields hold: it is no input of its own.
    if (wxWindow* list = FormView().Window(IDC_CONNECTIONS)) {
        list->SetName(kFollowsOtherInput);
        // The key itself: a field that takes no text makes no character of it.
        list->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) { OnKeyInConnections(event); });
        list->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
            event.Skip();
            // Leaving the list drops the typed prefix, so the next typing starts a new search.
            typedName_.clear();
        });
    }
}

void CWizardServerPageBase::MakeDatabaseList(long style) {
    wxWindow* place = FormView().Window(IDC_DATABASES);
    if (!place) return;
    databases_ = new CMyComboBox(place, wxID_ANY, style);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(databases_, 0, wxEXPAND);
    place->SetSizer(sizer);
    // The list is filled from the server just before it opens; the list asks its parent.
    place->Bind(WM_COMBO_DROPDOWN, [this](CControlNotifyEvent&) { FillDatabaseList(); });
}

int CWizardServerPageBase::EnterPage() {
    wxWindow* window = FormView().Window(IDC_CONNECTIONS);
    if (auto* list = dynamic_cast<wxComboBox*>(window)) {
        // The list is rebuilt from g_Connections every time the page is entered, so connections
        // saved since then appear.
        list->Clear();
        {
            const std::lock_guard lock(g_ConnectionsLock);
            for (const TConnectionEntry& entry : g_Connections) list->Append(wxString(entry.Name));
        }
        NameMatchingConnection();
    }
    return CWizardPage::EnterPage();
}

void CWizardServerPageBase::NameMatchingConnection() {
    auto* list = dynamic_cast<wxComboBox*>(FormView().Window(IDC_CONNECTIONS));
    if (!list || !tab_) return;
    TConnection shown;
    // The match is made against what the tabs hold now, not against the task's stored connection.
    tab_->SaveConnection(shown);
    int index = -1;
    {
        const std::lock_guard lock(g_ConnectionsLock);
        // The index of the last chosen saved connection is passed along with the shown settings.
        index = MatchingSavedConnection(shown, g_Connections, selectedConnection_);
    }
    // The list was filled when the page was entered; it names only what it holds.
    if (index >= static_cast<int>(list->GetCount())) index = -1;
    // Nothing is done when the selection would not change, either because a real entry is already
    // selected or because the text is already empty. Otherwise index -1 clears both the selection
    // and the edit text.
    if (index == list->GetSelection() && (index >= 0 || list->GetValue().empty())) return;
    list->SetSelection(index);
    if (index < 0) list->ChangeValue(wxString());
}

wxWindow* CWizardServerPageBase::InitialFocus() {
    if (wxWindow* field = tab_ ? tab_->Page().InitialFocus() : nullptr) return field;
    return CWizardPage::InitialFocus();
}

void CWizardServerPageBase::OnKeyInConnections(wxKeyEvent& event) {
    auto* list = dynamic_cast<wxComboBox*>(FormView().Window(IDC_CONNECTIONS));
    const wxChar key = event.GetUnicodeKey();
    // Keys that move, open or leave the list do what they do there.
    if (!list || key == WXK_NONE || key <= 32 || key == WXK_DELETE || event.HasAnyModifiers()) {
        typedName_.clear();
        event.Skip();
        return;
    }
    std::vector<std::wstring> names;
    for (unsigned item = 0; item < list->GetCount(); ++item) names.push_back(list->GetString(item).ToStdWstring());
    const int index = ConnectionByTypedName(names, typedName_, static_cast<wchar_t>(key));
    // When there is no match or the match is already selected, the key is neither skipped nor
    // applied, so it has no default effect either.
    if (index < 0 || index == list->GetSelection()) return;
    list->SetSelection(index);
    ChooseSavedConnection(index);
}

void CWizardServerPageBase::ChooseSavedConnection(int index) {
    if (!tab_ || index < 0) return;
    const std::optional<TConnectionEntry> saved = GetConnectionAt(static_cast<std::size_t>(index));
    if (!saved) return;
    // The chosen index is remembered for the matching that follows the change of shown settings.
    selectedConnection_ = index;
    // The task takes the settings, not a link to the saved entry.
    TConnection copy = *saved;
    // Resetting the ID to -1 and clearing the name keep the task's copy separate from the saved
    // entry.
    copy.ID = -1;
    copy.Name.clear();
    // One change: the source pages tell the sheet, and the list names the chosen one.
    tab_->Page().ShowConnection(copy);
}

void CWizardServerPageBase::SaveShownConnection() {
    // Fields that fail validation stop the save before any name is asked for.
    if (!tab_ || tab_->ValidateActivePage(1) == 0) return;
    CSaveConnectionDlg ask(this);
    if (ask.ShowModal() != wxID_OK) return;
    TConnection connection;
    tab_->SaveConnection(connection);
    connection.Name = ask.Name;
    // A non-zero result from AddSavedConnection leaves the list and the selection as they were.
    if (AddSavedConnection(connection) != 0) return;
    if (auto* list = dynamic_cast<wxComboBox*>(FormView().Window(IDC_CONNECTIONS))) {
        selectedConnection_ = list->Append(wxString(connection.Name));
        NameMatchingConnection();
    }
}

bool CWizardServerPageBase::FillDatabaseList() {
    if (!databases_ || !tab_) return false;
    // The list is cleared first, so a failed check or read leaves it empty.
    databases_->Clear();
    if (tab_->ValidateActivePage(0) == 0) return false;
    TConnectWork work;
    if (!ListServerDatabases(work)) {
        if (!work.Cancelled) ShowConnectionError(OwnerSheet().SheetWindow(), work.ErrorNo, work.ErrorText);
        OnDatabaseListFilled(false);
        return false;
    }
    std::vector<std::wstring> names;
    for (const TDatabaseItem& database : work.Databases) {
        // A copy into the server's own schemas would replace its accounts or its catalogues.
        if (!source_ && IsSystemSchemaName(database.Name)) continue;
        names.push_back(database.Name);
    }
    std::sort(names.begin(), names.end());
    for (const std::wstring& name : names) databases_->Append(wxString(name));
    OnDatabaseListFilled(true);
    return true;
}

bool CWizardServerPageBase::ListServerDatabases(TConnectWork& work) {
    tab_->SaveConnection(work.Connection);
    work.Connection.NormalizeCharset();
    // With NamesOnly set to 1, only the database names are read, not their objects.
    work.NamesOnly = 1;
    return RunCatalogueWait(OwnerSheet().SheetWindow(), work) == wxID_OK;
}

bool CWizardServerPageBase::AskToCollect(const wchar_t* question) {
    return tw::ui::ShowMessage(question, wxYES_NO | wxICON_QUESTION, OwnerSheet().SheetWindow()) == wxYES;
}

bool CWizardServerPageBase::ReadCatalogue(const std::wstring& databaseName, int namesOnly) {
    TConnectWork work;
    tab_->SaveConnection(work.Connection);
    work.Connection.NormalizeCharset();
    work.DatabaseName = databaseName;
    work.NamesOnly = namesOnly;
    if (RunCatalogueWait(OwnerSheet().SheetWindow(), work) != wxID_OK) {
        if (!work.Cancelled) ShowConnectionError(OwnerSheet().SheetWindow(), work.ErrorNo, work.ErrorText);
        return false;
    }
    // The catalogue that was read replaces the task's whole database list.
    GetTaskRecord().BackupOptions.arrDatabase = std::move(work.Databases);
    return true;
}

void CWizardServerPageBase::StoreConnection() {
    tab_->SaveConnection(TaskConnection());
    if (HasBindings()) SaveBoundValues();
}

bool CWizardServerPageBase::StoreCheckedCopy(const std::function<void()>& store) {
    TTask& task = GetTaskRecord();
    // The copy is taken before the store runs, so a refused or unreachable check can put the task
    // back exactly as it was.
    const TTask before = task;
    store();
    // The editor's task has run already: whether its next run dumps whole is the run's to say.
    if (IsEditMode() || TaskTypeOf(task.Type) == TaskType::RestoreFromFiles) return true;
    TCopyCheckWork work;
    work.Connection = task.SourceServer;
    work.Task = task;
    wxWindow* sheet = OwnerSheet().SheetWindow();
    if (RunCopyCheckWait(sheet, work) == wxID_OK) {
        // A refusal shows the server's reason with advice to choose another destination, and then
        // falls through to restoring the task.
        if (!work.Refusal) return true;
        tw::ui::ShowMessage(*work.Refusal + kOtherDestination, wxOK | wxICON_WARNING, sheet);
    } else if (!work.Cancelled) {
        const std::wstring which = work.DestinationFailed ? L"destination" : L"source";
        const std::wstring question = L"Failed to connect to the " + which + L" MySQL server!\n\nError NO. " +
                                      std::to_wstring(work.ErrorNo) + L"\n" + work.ErrorText + kKeepUnchecked;
        // On a connection failure the user may keep the unchecked settings. No is the default
        // button, and No restores the task.
        if (tw::ui::ShowMessage(question, wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, sheet) == wxYES) return true;
    }
    task = before;
    return false;
}

CWizardSourceServerPage::CWizardSourceServerPage(CTaskSheet& sheet, wxWindow* parent)
    : CWizardServerPageBase(IDD_WIZARD_SOURCE_SERVER, true, sheet, parent) {}

int CWizardSourceServerPage::ValidateAndSave() {
    if (!tab_ || tab_->ValidateActivePage(0) == 0) return 0;
    const std::optional<TaskType> type = TaskTypeOf(GetTaskRecord().Type);
    if (!IsEditMode() && type != TaskType::SqlScript) {
        const bool restore = type == TaskType::RestoreFromServer;
        // A restore from server asks first and then reads full details (0). Other types read names
        // only (1). SQL scripts and the editor read nothing.
        if (restore && !AskToCollect(kCollectServer)) return 0;
        if (!ReadCatalogue(L"", restore ? 0 : 1)) return 0;
    }
    // The connection is stored only after the catalogue read succeeds, so a cancel leaves the
    // task's connection unchanged.
    StoreConnection();
    return 1;
}

CWizardSourceDbPage::CWizardSourceDbPage(CTaskSheet& sheet, wxWindow* parent)
    : CWizardServerPageBase(IDD_WIZARD_SOURCE_DB, true, sheet, parent) {}

void CWizardSourceDbPage::OnInitDialog() {
    CWizardServerPageBase::OnInitDialog();
    MakeDatabaseList(0);
    if (!databases_) return;
    // The drop-down starts with the task's database name as editable text, before any list has
    // been read.
    databases_->SetValue(wxString(GetTaskRecord().SourceServer.DatabaseName));
    const auto changed = [this](wxCommandEvent& event) {
        event.Skip();
        OwnerSheet().OnConnectionChanged();
    };
    // Typing and choosing both report to the sheet, so the editor shows its change notice either
    // way.
    databases_->Bind(wxEVT_TEXT, changed);
    databases_->Bind(wxEVT_COMBOBOX, changed);
}

void CWizardSourceDbPage::OnDatabaseListFilled(bool listed) {
    // An empty list after a successful read tells the user the name can be typed in. Either way
    // the focus returns to the list.
    if (listed && databases_->GetCount() == 0) {
        tw::ui::ShowMessage(kEmptySourceList, wxOK | wxICON_INFORMATION, OwnerSheet().SheetWindow());
    }
    databases_->SetFocus();
}

int CWizardSourceDbPage::ValidateAndSave() {
    if (!tab_ || tab_->ValidateActivePage(0) == 0) return 0;
    const std::wstring database = databases_ ? Trimmed(databases_->GetValue().ToStdWstring()) : std::wstring();
    if (database.empty()) {
        tw::ui::ShowMessage(L"Please select or enter a Source Database.", wxOK | wxICON_WARNING,
                            OwnerSheet().SheetWindow());
        if (databases_) databases_->SetFocus();
        return 0;
    }
    if (!IsEditMode()) {
        if (!AskToCollect(kCollectDatabase)) return 0;
        // Only the objects of the named database are read, with full details.
        if (!ReadCatalogue(database, 0)) return 0;
    }
    StoreConnection();
    // The name is set after StoreConnection, so the trimmed name from the list is the last value
    // written to SourceServer.
    GetTaskRecord().SourceServer.DatabaseName = database;
    return 1;
}

CWizardDestinationServerPage::CWizardDestinationServerPage(CTaskSheet& sheet, wxWindow* parent)
    : CWizardServerPageBase(IDD_WIZARD_DESTINATION_SERVER, false, sheet, parent) {}

int CWizardDestinationServerPage::ValidateAndSave() {
    if (!tab_ || tab_->ValidateActivePage(0) == 0) return 0;
    return StoreCheckedCopy([this] { StoreConnection(); }) ? 1 : 0;
}

CWizardDestinationDbPage::CWizardDestinationDbPage(CTaskSheet& sheet, wxWindow* parent)
    : CWizardServerPageBase(IDD_WIZARD_DESTINATION_DB, false, sheet, parent) {}

void CWizardDestinationDbPage::OnInitDialog() {
    CWizardServerPageBase::OnInitDialog();
    TTask& task = GetTaskRecord();
    BindString(IDC_CONNECTIONS, task.DestinationServer.Name);
    BindInt(IDC_EXISTING_DATABASE, task.ToDestinationNewDB);
    BindString(IDC_NEW_DATABASE_NAME, task.DestNewDBName);
    MakeDatabaseList(wxCB_READONLY);
    // Until the list is dropped down and read from the server, it holds only the task's current
    // database, selected.
    if (databases_ && !task.DestCurDBName.empty()) {
        databases_->Append(wxString(task.DestCurDBName));
        databases_->SetSelection(0);
    }
    // The two buttons form one radio group, and each enables only its own field.
    AddButtonGroup({IDC_EXISTING_DATABASE, IDC_NEW_DATABASE, kEndOfIds});
    AddDependant(IDC_EXISTING_DATABASE, IDC_DATABASES);
    AddDependant(IDC_NEW_DATABASE, IDC_NEW_DATABASE_NAME);
}

// A "new" database that the server already holds would have its tables replaced by the copy:
// the user says so first. A name the task already holds was asked about when it was chosen;
// a server that cannot be asked leaves nothing to ask about.
bool CWizardDestinationDbPage::ConfirmNewDatabase(const std::wstring& name) {
    const TTask& task = GetTaskRecord();
    // A new name the task already holds is not asked about again.
    if (task.ToDestinationNewDB == 1 && task.DestNewDBName == name) return true;
    TConnectWork work;
    // If the server cannot be listed, there is nothing to compare, so the name is accepted.
    if (!ListServerDatabases(work)) return true;
    const bool exists = std::any_of(work.Databases.begin(), work.Databases.end(),
                                    [&name](const TDatabaseItem& item) { return tw::EqualsNoCase(item.Name, name); });
    if (!exists) return true;
    const std::wstring question = L"The database \"" + name +
                                  L"\" already exists on the destination server.\n\nThe task will replace its tables "
                                  L"with the copied ones. Do you want to use this database?";
    return tw::ui::ShowMessage(question, wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, OwnerSheet().SheetWindow()) ==
           wxYES;
}

int CWizardDestinationDbPage::ValidateAndSave() {
    if (!tab_ || tab_->ValidateActivePage(0) == 0) return 0;
    const auto refuse = [this](const wchar_t* text, wxWindow* focus) {
        tw::ui::ShowMessage(text, wxOK | wxICON_WARNING, OwnerSheet().SheetWindow());
        if (focus) focus->SetFocus();
        return 0;
    };
    const bool existing = FormView().GetCheck(IDC_EXISTING_DATABASE) == kChecked;
    const int selected = databases_ ? databases_->GetSelection() : wxNOT_FOUND;
    // Choosing an existing database with nothing selected is refused before any name is read from
    // the list.
    if (existing && selected == wxNOT_FOUND) return refuse(L"Please select an existing database.", databases_);
    if (FormView().GetCheck(IDC_NEW_DATABASE) == kChecked && FormView().GetText(IDC_NEW_DATABASE_NAME).empty()) {
        return refuse(L"Please enter the new database.", FormView().Window(IDC_NEW_DATABASE_NAME));
    }
    // The name comes from the selected item when an existing database is chosen, otherwise from
    // the new-name field.
    const std::wstring chosen = existing ? databases_->GetString(static_cast<unsigned>(selected)).ToStdWstring()
                                         : FormView().GetText(IDC_NEW_DATABASE_NAME);
    if (IsSystemSchemaName(chosen))
        return refuse(
            L"The destination database cannot be one of the server's own (mysql, sys, information_schema, "
            L"performance_schema): the copy would replace what it holds.",
            existing ? static_cast<wxWindow*>(databases_) : FormView().Window(IDC_NEW_DATABASE_NAME));
    if (FormView().GetCheck(IDC_NEW_DATABASE) == kChecked &&
        !ConfirmNewDatabase(FormView().GetText(IDC_NEW_DATABASE_NAME))) {
        if (wxWindow* name = FormView().Window(IDC_NEW_DATABASE_NAME)) name->SetFocus();
        return 0;
    }
    const bool stored = StoreCheckedCopy([&] {
        // DestCurDBName takes the selected item, or becomes empty when none is selected. It is
        // written even when the new-database option is chosen.
        GetTaskRecord().DestCurDBName = selected == wxNOT_FOUND
                                            ? std::wstring()
                                            : databases_->GetString(static_cast<unsigned>(selected)).ToStdWstring();
        StoreConnection();
    });
    return stored ? 1 : 0;
}
