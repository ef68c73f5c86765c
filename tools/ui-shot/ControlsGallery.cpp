/*
 * Builds a frame that shows the program's controls filled with sample data. It holds a dialog
 * toolbar, an optional caption, a grid above a check-box tree on the left, and a column of small
 * controls on the right. CreateControlsGallery is the way in and returns the frame unshown. The
 * constructor lays everything out in one pass: each helper creates its controls on the shared
 * panel and hands back a window or sizer for the page. The only state the helpers share is the
 * member image list the grid draws from.
 */
#include "ControlsGallery.h"

#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>

#include "ui/controls/grid/VexaGridCtrl.h"
#include "ui/controls/trees/DatabaseTreeCtrl.h"
#include "ui/controls/widgets/HtmlCtrl.h"
#include "ui/controls/widgets/ImageResources.h"
#include "ui/controls/widgets/MyComboBox.h"
#include "ui/controls/widgets/MyLinkStatic.h"
#include "ui/controls/widgets/VexaDialogToolBar.h"
#include "ui/controls/widgets/VexaNumberEdit.h"
#include "ui/controls/widgets/VexaPngButton.h"

namespace {

class CControlsGallery : public wxFrame {
public:
    // An empty label adds no caption. The left column takes three fifths of the width, and inside
    // it the grid gets three parts of the height against the tree's two.
    explicit CControlsGallery(const wxString& label)
        : wxFrame(nullptr, wxID_ANY, "Controls", wxDefaultPosition, wxSize(980, 720)) {
        auto* panel = new wxPanel(this);
        auto* page = new wxBoxSizer(wxVERTICAL);
        panel->SetSizer(page);
        AddToolBar(panel);
        if (!label.empty()) page->Add(new wxStaticText(panel, wxID_ANY, label), 0, wxLEFT | wxRIGHT | wxTOP, 10);

        auto* columns = new wxBoxSizer(wxHORIZONTAL);
        auto* left = new wxBoxSizer(wxVERTICAL);
        left->Add(MakeGrid(panel), 3, wxEXPAND | wxBOTTOM, 10);
        left->Add(MakeTree(panel), 2, wxEXPAND);
        columns->Add(left, 3, wxEXPAND | wxRIGHT, 12);
        columns->Add(MakeSide(panel), 2, wxEXPAND);
        page->Add(columns, 1, wxEXPAND | wxALL, 10);
        SetIcon(ExtractProgramIcon48());
    }

private:
    // Leaves the gallery without a toolbar when none can be created. Tools get ids wxID_HIGHEST+1
    // to +7 with the bar's images 0 to 6, so disabling wxID_HIGHEST+3 greys the third tool,
    // Delete. Realize comes after all tools are added.
    void AddToolBar(wxPanel* panel) {
        CVexaDialogToolBar* bar = CreateDialogToolBar(panel, 8, 4);
        if (!bar) return;
        const char* labels[] = {"Add", "Edit", "Delete", "Copy", "Test", "Import", "Export"};
        for (int i = 0; i < 7; ++i) bar->AddTool(wxID_HIGHEST + 1 + i, labels[i], bar->GetToolImage(i));
        bar->EnableTool(wxID_HIGHEST + 3, false);
        bar->Realize();
    }

    wxWindow* MakeGrid(wxPanel* panel) {
        // Loads into the member list, whose address the grid receives next, so that address stays
        // valid for the frame's life.
        LoadBitmapImageList(m_Images, kImageSharedList);
        auto* grid = new CVexaGridCtrl(panel, wxID_ANY);
        grid->SetImageList(&m_Images);
        grid->SetExtraRowHeight(6);
        grid->SetRowColours(wxColour(255, 255, 255), wxColour(234, 241, 250));
        grid->AddColumn("Task", 150);
        grid->AddColumn("Progress", 170);
        grid->AddColumn("State", 110);
        const struct {
            const char* Task;
            double Progress;
            const char* State;
        } rows[] = {{"Nightly backup", 0, "Waiting"},
                    {"Orders to FTP", 42.5, "Running"},
                    {"Weekly archive", 100, "Done"},
                    {"Restore test", 10, "Running"},
                    {"Binary log", 99.99, "Running"}};
        for (const auto& row : rows) {
            const int at = grid->AddRow();
            grid->SetCellValue(at, 0, row.Task);
            grid->SetProgressCell(at, 1, row.Progress);
            grid->SetCellValue(at, 2, row.State);
        }
        // A sixth row, at index 5, is made 48 pixels tall, with one cell spanning all three
        // columns that holds a title and a description beside image 4.
        const int two = grid->AddRow();
        grid->SetRowSize(two, 48);
        grid->SetCellSize(two, 0, 1, 3);
        grid->SetCoolCell(two, 0, 4, "Production server", "db.example.lan:3306, user backup, over SSH");
        // Row 3, Restore test, gets its own colour on the State cell; RecolorRows then runs once
        // all rows and that colour are in place.
        grid->SetCellBackground(3, 2, wxColour(255, 153, 153));
        grid->RecolorRows();
        return grid;
    }

    wxWindow* MakeTree(wxPanel* panel) {
        auto* tree = new CDatabaseTreeCtrl(panel, wxID_ANY);
        const wxTreeItemId shop = tree->AppendCheckItem({}, "shop", kCheckUnchecked, 0);
        tree->AppendCheckItem(shop, "Table Structure", kCheckChecked, 3);
        tree->AppendCheckItem(shop, "Table Records", kCheckChecked, 7);
        const wxTreeItemId tables = tree->AppendCheckItem(shop, "Tables", kCheckUnchecked, 2);
        tree->AppendCheckItem(tables, "orders", kCheckChecked, 2);
        const wxTreeItemId customers = tree->AppendCheckItem(tables, "customers", kCheckChecked, 2);
        // The second table is appended checked and then unchecked with SetCheckState, so the
        // Tables branch shows one checked and one unchecked child.
        tree->SetCheckState(customers, kCheckUnchecked);
        tree->AppendCheckItem(shop, "Views", kCheckChecked, 8);
        tree->AppendCheckItem({}, "archive", kCheckUnchecked, 0);
        tree->AppendCheckItem({}, "crm", kCheckChecked, 0);
        tree->ExpandAll();
        return tree;
    }

    wxSizer* MakeSide(wxPanel* panel) {
        auto* side = new wxBoxSizer(wxVERTICAL);
        auto* port = new wxBoxSizer(wxHORIZONTAL);
        port->Add(new wxStaticText(panel, wxID_ANY, "Port:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
        // The spin button is linked to the edit and set to 3306, so both show the same port at the
        // start.
        auto* edit = new CVexaPortEdit(panel, wxID_ANY, "3306");
        auto* upDown = new wxSpinButton(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
        edit->SetUpDown(upDown);
        upDown->SetValue(3306);
        port->Add(edit, 1, wxALIGN_CENTER_VERTICAL);
        port->Add(upDown, 0, wxEXPAND | wxLEFT, 2);
        side->Add(port, 0, wxEXPAND | wxBOTTOM, 10);

        auto* combo = new CMyComboBox(panel, wxID_ANY);
        combo->Append("utf8mb4");
        combo->SetSelection(0);
        side->Add(combo, 0, wxEXPAND | wxBOTTOM, 10);

        auto* buttons = new wxBoxSizer(wxHORIZONTAL);
        for (const int id : {kImageErrorReportsButton, kImageDeleteButton, kImageTaskLogsButton, kImageRefreshButton})
            buttons->Add(new CVexaPngButton(panel, wxID_ANY, "", id), 0, wxRIGHT, 6);
        auto* disabled = new CVexaPngButton(panel, wxID_ANY, "", kImageDeleteButton);
        disabled->Disable();
        buttons->Add(disabled, 0, wxRIGHT, 12);
        buttons->Add(new CVexaPngButton(panel, wxID_ANY, "No image", 0), 0, wxALIGN_CENTER_VERTICAL);
        side->Add(buttons, 0, wxBOTTOM, 12);

        auto* link = new CMyLinkStatic(panel, wxID_ANY, "Open the task logs folder\nand show the newest run",
                                       "https://example.invalid/");
        side->Add(link, 0, wxBOTTOM, 12);

        // A static text reserves the HTML view's place in the sizer under this id; the page is
        // filled only when CreateFromPlaceholder returns a control.
        const wxWindowID placeholder = wxID_HIGHEST + 50;
        side->Add(new wxStaticText(panel, placeholder, "HTML"), 1, wxEXPAND);
        if (CHtmlCtrl* html = CHtmlCtrl::CreateFromPlaceholder(panel, placeholder)) {
            html->SetPage(
                "<html><body><h3>Notice</h3><p>A new version of the backup engine is ready. It keeps every task "
                "and schedule as it is.</p><p><a href=\"app:OK\">Install now</a> &nbsp; "
                "<a href=\"app:CANCEL\">Later</a></p></body></html>");
        }
        return side;
    }

    wxImageList m_Images;
};

}  // namespace

// Returns the frame without showing it; the caller decides when to show it.
wxTopLevelWindow* CreateControlsGallery(const wxString& label) {
    return new CControlsGallery(label);  // owned by wx as a top-level window
}
