#include "ui/controls/grid/VexaGridCtrl.h"

#include <wx/settings.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <algorithm>

#include "ui/controls/grid/ClassicScrollBars.h"
#include "ui/controls/grid/VexaGridCells.h"

namespace {

// Gives each cell its row's colour unless it has a colour of its own, and the drawn cells their
// renderers: both are worked out when the cell is drawn, so they follow the rows wherever a
// sort puts them.
class CVexaGridAttrProvider : public wxGridCellAttrProvider {
public:
    explicit CVexaGridAttrProvider(CVexaGridCtrl& grid)
        : m_Grid(grid), m_Progress(new CVexaProgressRenderer), m_Cool(new CVexaCoolRenderer) {}
    ~CVexaGridAttrProvider() override {
        m_Progress->DecRef();
        m_Cool->DecRef();
    }

    wxGridCellAttr* GetAttr(int row, int col, wxGridCellAttr::wxAttrKind kind) const override {
        wxGridCellAttr* attr = wxGridCellAttrProvider::GetAttr(row, col, kind);
        if (kind != wxGridCellAttr::Any) return attr;
        const TVexaGridCell* cell = m_Grid.Cell(row, col);
        wxColour background = cell ? cell->Background : wxColour();
        if (!background.IsOk() && m_Grid.GetEvenRowColour().IsOk() && m_Grid.GetOddRowColour().IsOk())
            background = row % 2 ? m_Grid.GetOddRowColour() : m_Grid.GetEvenRowColour();
        wxGridCellRenderer* renderer = nullptr;
        if (cell && cell->Kind == TVexaCellKind::Progress) renderer = m_Progress;
        if (cell && cell->Kind == TVexaCellKind::Cool) renderer = m_Cool;
        if (!background.IsOk() && !renderer) return attr;

        wxGridCellAttr* merged = attr ? attr->Clone() : new wxGridCellAttr;
        if (attr) attr->DecRef();
        if (background.IsOk() && !merged->HasBackgroundColour()) {
            merged->SetBackgroundColour(background);
            // The text goes with the background it stands on, not with the desktop's theme.
            if (!merged->HasTextColour() && m_Grid.GetRowTextColour().IsOk())
                merged->SetTextColour(m_Grid.GetRowTextColour());
        }
        if (renderer && !merged->HasRenderer()) {
            renderer->IncRef();
            merged->SetRenderer(renderer);
        }
        return merged;
    }

private:
    CVexaGridCtrl& m_Grid;
    CVexaProgressRenderer* m_Progress;
    CVexaCoolRenderer* m_Cool;
};

}  // namespace

CVexaGridCtrl::CVexaGridCtrl(wxWindow* parent, wxWindowID id, long style)
    : wxGrid(parent, id, wxDefaultPosition, wxDefaultSize, style), m_Table(new CVexaGridTable) {
    m_Table->SetAttrProvider(new CVexaGridAttrProvider(*this));
    SetTable(m_Table, true, wxGridSelectRows);
    m_BaseRowHeight = GetDefaultRowSize();
    HideRowLabels();
    EnableEditing(false);
    EnableDragRowSize(false);
    SetCellHighlightPenWidth(0);
    SetCellHighlightROPenWidth(0);
    UseNativeColHeader();
    SetDefaultCellAlignment(wxALIGN_LEFT, wxALIGN_CENTRE);
    Bind(wxEVT_GRID_COL_SORT, &CVexaGridCtrl::OnColumnSort, this);
    Bind(wxEVT_KEY_DOWN, &CVexaGridCtrl::OnKeyDown, this);
    // Without the focus the grid paints its selection light grey: the selected text then
    // takes the window's text colour, not the white of the focused selection.
    m_FocusedSelectionText = GetSelectionForeground();
    const auto focusChanged = [this](wxFocusEvent& event) {
        event.Skip();
        CallAfter([this] { FollowFocus(); });
    };
    GetGridWindow()->Bind(wxEVT_SET_FOCUS, focusChanged);
    GetGridWindow()->Bind(wxEVT_KILL_FOCUS, focusChanged);
    FollowFocus();
    // A list wider or taller than its window says so.
    ShowClassicScrollBars(*this);
}

void CVexaGridCtrl::FollowFocus() {
    const wxColour text = HasFocus() ? m_FocusedSelectionText : wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
    if (GetSelectionForeground() == text) return;
    SetSelectionForeground(text);
    if (!GetSelectedRows().empty()) ForceRefresh();
}

bool CVexaGridCtrl::PressDefaultButton() {
    auto* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(this));
    wxWindow* button = top ? top->GetDefaultItem() : nullptr;
    if (!button || !button->IsEnabled() || !button->IsShownOnScreen()) return false;
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
    return true;
}

void CVexaGridCtrl::OnKeyDown(wxKeyEvent& event) {
    // Ctrl+A takes every row, as in any list that selects several: the grid alone would only
    // move its cursor.
    if (event.GetModifiers() == wxMOD_CONTROL && (event.GetKeyCode() == 'A' || event.GetKeyCode() == 'a')) {
        if (GetNumberRows() > 0) SelectAll();
        return;
    }
    event.Skip();
    // The grid moves its cursor on these keys but leaves the selection behind; with Shift or
    // Ctrl it extends or keeps the selection itself.
    if (event.ShiftDown() || event.ControlDown() || event.AltDown()) return;
    switch (event.GetKeyCode()) {
        // A list in a dialog leaves Return to the dialog's default button, as every other
        // control there does; the grid would only move its cursor down.
        case WXK_RETURN:
        case WXK_NUMPAD_ENTER:
            if (!IsCellEditControlEnabled() && PressDefaultButton()) event.Skip(false);
            break;
        case WXK_UP:
        case WXK_DOWN:
        case WXK_PAGEUP:
        case WXK_PAGEDOWN:
        case WXK_HOME:
        case WXK_END:
        case WXK_NUMPAD_UP:
        case WXK_NUMPAD_DOWN:
        case WXK_NUMPAD_PAGEUP:
        case WXK_NUMPAD_PAGEDOWN:
        case WXK_NUMPAD_HOME:
        case WXK_NUMPAD_END:
            CallAfter([this] { SelectCursorRow(); });
            break;
        default:
            break;
    }
}

void CVexaGridCtrl::SelectCursorRow() {
    const int row = GetGridCursorRow();
    if (row < 0 || row >= GetNumberRows()) return;
    if (GetSelectedRowList() == std::vector<int>{row}) return;
    ClearSelection();
    SelectRow(row);
}

void CVexaGridCtrl::SetExtraRowHeight(int pixels) {
    m_ExtraRowHeight = pixels;
    SetDefaultRowSize(m_BaseRowHeight + pixels, true);
}

void CVexaGridCtrl::SetRowColours(const wxColour& even, const wxColour& odd, const wxColour& text) {
    m_EvenRowColour = even;
    m_OddRowColour = odd;
    m_RowTextColour = text;
}

void CVexaGridCtrl::RecolorRows() {
    if (!GetHandle()) return;
    ForceRefresh();
    Update();
}

void CVexaGridCtrl::AddColumn(const wxString& title, int width) {
    // The header redraws from the new column to its right edge: a grid narrower than its
    // columns (one not laid out yet) would ask the toolkit for rectangles of negative width.
    // The sizer gives it its real size later; SetSize sets no least size.
    int columns = width;
    for (int col = 0; col < GetNumberCols(); ++col) columns += GetColSize(col);
    if (GetSize().x <= columns) SetSize(wxSize(columns + 1, std::max(GetSize().y, 1)));
    AppendCols(1);
    const int col = GetNumberCols() - 1;
    SetColLabelValue(col, title);
    SetColSize(col, width);
}

int CVexaGridCtrl::AddRow(wxUIntPtr data) {
    AppendRows(1);
    const int row = GetNumberRows() - 1;
    m_Table->SetRowData(row, data);
    return row;
}

void CVexaGridCtrl::DeleteAllRows() {
    if (GetNumberRows() > 0) DeleteRows(0, GetNumberRows());
}

void CVexaGridCtrl::SetCellBackground(int row, int col, const wxColour& colour) {
    if (TVexaGridCell* cell = Cell(row, col)) cell->Background = colour;
}

void CVexaGridCtrl::SetProgressCell(int row, int col, double percent) {
    if (TVexaGridCell* cell = Cell(row, col)) {
        cell->Kind = TVexaCellKind::Progress;
        cell->Text = wxString::FromCDouble(percent);
        RefreshBlock(row, col, row, col);
    }
}

void CVexaGridCtrl::SetCoolCell(int row, int col, int image, const wxString& name, const wxString& description) {
    if (TVexaGridCell* cell = Cell(row, col)) {
        cell->Kind = TVexaCellKind::Cool;
        cell->Image = image;
        cell->Text = name;
        cell->Description = description;
        RefreshBlock(row, col, row, col);
    }
}

void CVexaGridCtrl::SetCurrentRow(int row) {
    if (row < 0 || row >= GetNumberRows()) return;
    GoToCell(row, std::max(0, GetGridCursorCol()));
    SelectRow(row);
}

std::vector<int> CVexaGridCtrl::GetSelectedRowList() const {
    std::vector<int> rows;
    for (const int row : GetSelectedRows()) rows.push_back(row);
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CVexaGridCtrl::SortByColumn(int col, bool ascending) {
    {
        wxBusyCursor wait;
        // The selection and the cursor go with their rows.
        const std::vector<int> selected = GetSelectedRowList();
        const int current = GetGridCursorRow();
        const std::vector<int> before = m_Table->SortByColumn(col, ascending);
        SetSortingColumn(col, ascending);
        ClearSelection();
        for (int row = 0; row < static_cast<int>(before.size()); ++row) {
            if (before[row] == current) SetGridCursor(row, std::max(0, GetGridCursorCol()));
        }
        for (int row = 0; row < static_cast<int>(before.size()); ++row) {
            if (std::binary_search(selected.begin(), selected.end(), before[row])) SelectRow(row, true);
        }
    }
    RecolorRows();
}

void CVexaGridCtrl::OnColumnSort(wxGridEvent& event) {
    const int col = event.GetCol();
    // A second click on the sorted column reverses it; a new column starts ascending.
    const bool ascending = GetSortingColumn() != col || !IsSortOrderAscending();
    SortByColumn(col, ascending);
    event.Veto();  // the sort is done; the grid need not mark it again
}
