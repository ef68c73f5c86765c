// The pages that hold a task's MySQL connections: the source server (and database) and the
// destination server (and database). Each edits a copy of the connection in the connection
// tabs, offers the saved connections and can save the shown settings as one. The source pages
// of the wizard read the server's catalogue into the task; the database lists are filled from
// the server when they drop down.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/records/ConnectionRecords.h"
#include "ui/dialogs/pages/WizardPage.h"

class wxKeyEvent;

class CMysqlOptionTab;
struct TConnectWork;
class CMyComboBox;

// What the server pages share; `source` picks the task's connection they edit.
class CWizardServerPageBase : public CWizardPage {
public:
    CWizardServerPageBase(int templateId, bool source, CTaskSheet& sheet, wxWindow* parent);

    int EnterPage() override;
    wxWindow* InitialFocus() override;

    CMysqlOptionTab* Tab() const { return tab_; }
    CMyComboBox* Databases() const { return databases_; }
    // The saved connection at that index of the list replaces the shown settings.
    void ChooseSavedConnection(int index);
    // A key typed into the list of saved connections: letters choose by name.
    void OnKeyInConnections(wxKeyEvent& event);
    // The list shows the saved connection whose settings the fields hold, or none.
    void NameMatchingConnection();
    void SaveShownConnection();
    // Fills the database list from the server (the list's drop-down); false when the
    // settings were refused or the server could not list them.
    bool FillDatabaseList();
    // The names of the databases on the server of the shown settings, in the wait dialog; false
    // (the error in `work`) when the server could not list them.
    bool ListServerDatabases(TConnectWork& work);

protected:
    void OnInitDialog() override;
    TConnection& TaskConnection();
    // The database list on the page's placeholder (the database pages).
    void MakeDatabaseList(long style);
    // Reads the catalogue into the task's database list in the wait dialog; false (the error
    // shown) when it failed.
    bool ReadCatalogue(const std::wstring& databaseName, int namesOnly);
    // Asks the question about a long catalogue read; true for Yes.
    bool AskToCollect(const wchar_t* question);
    void StoreConnection();
    // Keeps the page's values in the task when the wizard's copy passes the check its run makes
    // on the destination; otherwise says why, puts the task back as it was and returns false.
    bool StoreCheckedCopy(const std::function<void()>& store);

    virtual void OnDatabaseListFilled(bool /*listed*/) {}

    bool source_;
    CMysqlOptionTab* tab_ = nullptr;
    CMyComboBox* databases_ = nullptr;
    int selectedConnection_ = -1;  // the saved connection the user chose last
    std::wstring typedName_;       // letters typed into the list of saved connections
};

class CWizardSourceServerPage : public CWizardServerPageBase {
public:
    CWizardSourceServerPage(CTaskSheet& sheet, wxWindow* parent);
    int ValidateAndSave() override;
};

class CWizardSourceDbPage : public CWizardServerPageBase {
public:
    CWizardSourceDbPage(CTaskSheet& sheet, wxWindow* parent);
    int ValidateAndSave() override;

protected:
    void OnInitDialog() override;
    void OnDatabaseListFilled(bool listed) override;
};

class CWizardDestinationServerPage : public CWizardServerPageBase {
public:
    CWizardDestinationServerPage(CTaskSheet& sheet, wxWindow* parent);
    int ValidateAndSave() override;
};

class CWizardDestinationDbPage : public CWizardServerPageBase {
public:
    CWizardDestinationDbPage(CTaskSheet& sheet, wxWindow* parent);
    int ValidateAndSave() override;

protected:
    void OnInitDialog() override;

private:
    bool ConfirmNewDatabase(const std::wstring& name);
};
