// The picture of the splash window (image 189), drawn for this program.
#pragma once

#include <wx/bmpbndl.h>

wxBitmapBundle SplashImage();
