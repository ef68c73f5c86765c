// A template that shows every kind of control the builder lays out and the rules join: an
// edit, a check box of three states with a dependant edit, a group of three radio buttons and
// a filled combo box. Its texts come from its own group of the UI-text file.
#pragma once

#include "res/form/DialogTemplate.h"

enum TSampleIds : int {
    kSampleDialog = 901,
    kSampleNameLabel = 2901,
    kSampleName = 2902,
    kSampleCompress = 2903,
    kSampleLevelLabel = 2904,
    kSampleLevel = 2905,
    kSampleExistsHeading = 2906,
    kSampleOverwrite = 2907,
    kSampleAppend = 2908,
    kSampleNewName = 2909,
    kSampleCharsetLabel = 2910,
    kSampleCharset = 2911,
};

const TDialogTemplate& SampleDialogTemplate();
