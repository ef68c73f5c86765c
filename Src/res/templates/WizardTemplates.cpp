/*
 * Builds the task wizard's dialog templates as function-local statics, so each is built once, on
 * its first call, and its address stays valid for the rest of the program. The pages live in one
 * map keyed by template id, filled by a single lambda. WizardPageTemplate looks pages up in that
 * map, and WizardTemplates lists the create-task dialog, the sheet and then every page. The four
 * server pages share a connections row and a tabs placeholder, and the database pages append their
 * own rows below these.
 */
#include "res/templates/WizardTemplates.h"

#include <array>
#include <map>

#include "res/templates/TemplateRows.h"
#include "res/templates/WizardPageIds.h"

using namespace tw_template_rows;

namespace {

// The page's own text (title, then description) is its caption: the sheet shows it above the
// page.
TDialogTemplate Page(int id, const wchar_t* caption, std::vector<TTemplateControl> controls) {
    // Every page gets the same minimum size of 360 by 150. A caption holds either a title alone
    // ("Welcome") or a title and a description separated by "\n" ("Task Name\nName the task.").
    return {.Id = id, .Caption = caption, .MinWidth = 360, .MinHeight = 150, .Controls = std::move(controls)};
}

// Shared by the four server pages: the saved connections above the connection tabs.
std::vector<TTemplateControl> ServerRows(std::vector<TTemplateControl> below) {
    // Rows 0 and 1 are taken by the connection controls, so the rows a caller passes in start at
    // row 2, as on the source database page.
    std::vector<TTemplateControl> rows{
        Label(L"Connections", 0, 0, 1, IDC_CONNECTIONS_LABEL),
        Combo(IDC_CONNECTIONS, 0, 1),
        Button(IDC_SAVE_CONNECTION, L"Save Connection", 0, 2),
        Place(IDC_CONNECTION_TABS, 1, 0, 3),
    };
    // The caller's rows go after the shared ones, so the connection controls come first in the
    // list of controls.
    rows.insert(rows.end(), below.begin(), below.end());
    return rows;
}

const std::map<int, TDialogTemplate>& Pages() {
    // The lambda runs once, on the first call. std::map keeps its pages in ascending id order, and
    // WizardTemplates lists them in that order.
    static const std::map<int, TDialogTemplate> pages = [] {
        std::map<int, TDialogTemplate> map;
        // emplace does not replace an existing entry, so if a second page used an id already
        // present, it would be ignored and the first one kept.
        const auto add = [&map](TDialogTemplate page) { map.emplace(page.Id, std::move(page)); };
        // The picture spans rows 0 to 2 in column 0, and the three labels sit beside it in column
        // 1, one per row.
        add(Page(IDD_WIZARD_WELCOME, L"Welcome",
                 {Place(IDC_WELCOME_PICTURE, 0, 0, 1, 3), Label(L"Name with large font", 0, 1, 1, IDC_WIZARD_TITLE),
                  Label(L"Description", 1, 1, 1, IDC_WIZARD_DESCRIPTION),
                  Label(L"Current task is", 2, 1, 1, IDC_WELCOME_SENTENCE)}));
        add(Page(
            IDD_WIZARD_TASK_NAME, L"Task Name\nName the task.",
            {Label(L"Task Name", 0, 0, 1, IDC_TASK_NAME_LABEL), Edit(IDC_TASK_NAME, 1, 0),
             Label(L"Comment", 2, 0, 1, IDC_TASK_COMMENT_LABEL), Edit(IDC_TASK_COMMENT, 3, 0, 1, kStyleMultiLine)}));
        add(Page(
            IDD_WIZARD_TASK_INFORMATION, L"Task Information\nSay something",
            {Label(L"Say something", 0, 0, 1, IDC_SUMMARY_LINE), Label(L"Task Information", 1, 0, 1, IDC_SUMMARY_LABEL),
             Edit(IDC_SUMMARY, 2, 0, 1, kStyleMultiLine | kStyleReadOnly)}));
        add(Page(IDD_WIZARD_SOURCE_SERVER, L"Source Server", ServerRows({})));
        add(Page(IDD_WIZARD_DESTINATION_SERVER, L"Destination Server", ServerRows({})));
        add(Page(IDD_WIZARD_SOURCE_DB, L"Source Server and Database",
                 ServerRows(
                     {Label(L"Source Database", 2, 0, 1, IDC_SOURCE_DATABASE_LABEL), Place(IDC_DATABASES, 2, 1, 2)})));
        // The database placeholder sits in column 1 of row 2, beside the first radio button, and
        // the new-name edit sits in row 3, beside the second.
        add(Page(IDD_WIZARD_DESTINATION_DB, L"Destination Server and Database",
                 // The two radio buttons follow each other in the group walk that binds them.
                 ServerRows({Radio(IDC_EXISTING_DATABASE, L"Select an existing database", true, 2),
                             Radio(IDC_NEW_DATABASE, L"Create a new database", false, 3), Place(IDC_DATABASES, 2, 1, 2),
                             Edit(IDC_NEW_DATABASE_NAME, 3, 1, 2)})));
        return map;
    }();
    return pages;
}

}  // namespace

const TDialogTemplate& CreateTaskTemplate() {
    // The heading and the Cancel button are written out in full rather than built with the makers.
    // Heading always uses kIdUnnamedLabel and takes no style, and Button always sets GroupStart.
    // Help and OK share column 0 of row 3, with Help hidden.
    static const TDialogTemplate dialog{
        .Id = IDD_CREATE_TASK,
        .Caption = L"Create a task",
        .MinWidth = 300,
        .MinHeight = 250,
        .Controls =
            {
                Place(IDC_TASK_TYPES, 0, 0, 2),
                {.Id = IDC_TASK_TYPE_HEADING,
                 .Control = TFormControl::GroupBox,
                 .Text = L"Description",
                 .GroupStart = true,
                 .Style = kStyleHidden,
                 .Row = 1,
                 .ColumnSpan = 2},
                Label(L"", 2, 0, 2, IDC_TASK_TYPE_DESCRIPTION, kStyleHidden),
                Button(IDC_WIZARD_HELP, L"&Help", 3, 0, kStyleHidden),
                Button(kIdOk, L"Create &Task", 3, 0, kStyleDefault),
                {.Id = kIdCancel,
                 .Control = TFormControl::PushButton,
                 .Text = L"&Cancel",
                 .Style = kStyleHidden,
                 .Row = 3,
                 .Column = 1},
            },
    };
    return dialog;
}

const TDialogTemplate& WizardSheetTemplate() {
    // Help and Next share column 0 of row 3, and Back and Cancel share column 1. The title and
    // description labels are hidden in row 4, and the minimum height is 0.
    static const TDialogTemplate dialog{
        .Id = IDD_WIZARD_SHEET,
        .Caption = L"Task Wizard",
        .MinWidth = 380,
        .MinHeight = 0,
        .Controls =
            {
                Place(IDC_WIZARD_HEADER, 0, 0, 3),
                Place(IDC_WIZARD_PAGE_PLACE, 1, 0, 3),
                Label(L"Name", 4, 0, 1, IDC_WIZARD_TITLE, kStyleHidden),
                Label(L"Description", 4, 1, 1, IDC_WIZARD_DESCRIPTION, kStyleHidden),
                Button(IDC_WIZARD_HELP, L"&Help", 3, 0, kStyleHidden),
                Button(IDC_WIZARD_BACK, L"&Back", 3, 1),
                Button(kIdOk, L"&Next", 3, 0, kStyleDefault),
                Button(kIdCancel, L"&Cancel", 3, 1),
            },
    };
    return dialog;
}

// Returns nullptr for any id not in the map. For example, IDD_CREATE_TASK (208) is not a page, so
// it gives nullptr.
const TDialogTemplate* WizardPageTemplate(int id) {
    const auto found = Pages().find(id);
    return found == Pages().end() ? nullptr : &found->second;
}

std::span<const TDialogTemplate* const> WizardTemplates() {
    // The vector is built once, so the span returned always points into the same storage.
    static const std::vector<const TDialogTemplate*> templates = [] {
        std::vector<const TDialogTemplate*> all{&CreateTaskTemplate(), &WizardSheetTemplate()};
        for (const auto& [id, page] : Pages()) all.push_back(&page);
        return all;
    }();
    return templates;
}
