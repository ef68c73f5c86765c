/*
 * Sets up and fills the file grid that two restore pages share. SetupBackupFileGrid takes the
 * column titles from the page's UI text list and sizes each column from the given widths.
 * FillBackupFileGrid then writes one row per item, and it writes a kind column only when setup
 * made more than five columns, so setup must come first.
 */
#include "ui/dialogs/restore/BackupFileGrid.h"

#include <wx/grid.h>
#include <wx/utils.h>

#include <algorithm>
#include <optional>
#include <string>

#include "core/records/BackupKinds.h"
#include "core/text/TextHelpers.h"
#include "ui/controls/grid/VexaGridCtrl.h"
#include "ui/controls/texts/UiStringTable.h"
#include "ui/controls/texts/UiTextList.h"
#include "ui/controls/widgets/TextScale.h"
#include "ui/dialogs/restore/BackupFileKinds.h"

namespace {

constexpr int kGridTitlesId = 40690;
// The index of the sixth column, which is written only when the grid has one.
constexpr int kKindColumn = 5;

// A missing kind gives "Unknown", as does any value outside the listed cases.
std::wstring KindText(std::optional<BackupFileKind> kind) {
    if (!kind) return L"Unknown";
    switch (*kind) {
        case BackupFileKind::Sql:
            return L"SQL";
        case BackupFileKind::Zip:
            return L"ZIP";
        case BackupFileKind::LockedZip:
            return L"ZIP (password)";
        case BackupFileKind::TarGz:
            return L"tar.gz";
    }
    return L"Unknown";
}

}  // namespace

void SetupBackupFileGrid(CVexaGridCtrl& grid, int pageId, std::span<const int> widths) {
    const std::vector<std::wstring> titles =
        SplitUiTextList(g_UiStringTable.GetGroup(L"MID_" + std::to_wstring(pageId)).GetText(kGridTitlesId));
    // The widths hold the texts of a text scale of 1: larger text widens them alike, and a
    // column is never narrower than its title.
    const double scale = tw::ui::TextScale();
    const wxFont labelFont = grid.GetLabelFont();
    for (std::size_t i = 0; i < widths.size(); ++i) {
        // A width without a matching title gets an empty heading.
        const wxString title = i < titles.size() ? wxString(titles[i]) : wxString();
        int titleWidth = 0;
        grid.GetTextExtent(title, &titleWidth, nullptr, nullptr, nullptr, &labelFont);
        // Each column takes the larger of its scaled width and its title width plus 16 DIP. At a
        // text scale of 1 and one pixel per DIP, a 100 DIP width with a 120 px title gives 136 px.
        grid.AddColumn(title,
                       std::max(tw::ui::ScaledSide(grid.FromDIP(widths[i]), scale), titleWidth + grid.FromDIP(16)));
    }
    grid.EnableDragColMove(true);
    for (const int column : {0, 3}) {
        // The grid takes ownership of each attribute passed to SetColAttr, so the attributes are
        // not freed here.
        auto* attr = new wxGridCellAttr;
        attr->SetAlignment(wxALIGN_RIGHT, wxALIGN_CENTRE);
        grid.SetColAttr(column, attr);
    }
    for (int column = 4; column < static_cast<int>(widths.size()); ++column) {
        auto* centred = new wxGridCellAttr;
        centred->SetAlignment(wxALIGN_CENTRE, wxALIGN_CENTRE);
        grid.SetColAttr(column, centred);
    }
}

void FillBackupFileGrid(CVexaGridCtrl& grid, const std::vector<TBackupFileItem>& items) {
    wxBusyCursor busy;
    grid.DeleteAllRows();
    const bool withKind = grid.GetNumberCols() > kKindColumn;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const TBackupFileItem& item = items[i];
        const int row = grid.AddRow();
        std::wstring created;
        FormatDisplayTime(created, item.CreateDate);
        // Row numbers follow the order of the items, starting from 1.
        grid.SetCellValue(row, 0, wxString(std::to_wstring(i + 1)));
        grid.SetCellValue(row, 1, wxString(item.FileName));
        grid.SetCellValue(row, 2, wxString(item.FullPath));
        grid.SetCellValue(row, 3, wxString(FileSizeText(item.Size)));
        grid.SetCellValue(row, 4, wxString(created));
        if (withKind) grid.SetCellValue(row, kKindColumn, wxString(KindText(BackupFileKindOf(item.Type))));
    }
    grid.RecolorRows();
}
