// A tool bar at the top of a dialog, on a gradient, with the images of the dialog tool bar.
// The dialog adds the buttons and handles their commands.
#pragma once

#include <wx/aui/auibar.h>

#include <vector>

class CVexaDialogToolBar : public wxAuiToolBar {
public:
    explicit CVexaDialogToolBar(wxWindow* parent);

    // Image `index` of the tool-bar strip; not ok past its end.
    wxBitmap GetToolImage(int index) const;
    int GetImageSide() const { return m_Side; }
    // Cuts the strip into square images; false when it is missing.
    bool LoadImages(int imageId);

private:
    std::vector<wxBitmap> m_Images;
    int m_Side = 0;
};

// Creates the tool bar as the dialog's first child at its top: as wide as the dialog, the
// image height plus twice the vertical margin high; buttons are the image size plus the
// margins. Nullptr when its images are missing.
CVexaDialogToolBar* CreateDialogToolBar(wxWindow* dialog, int horizontalMargin, int verticalMargin);
