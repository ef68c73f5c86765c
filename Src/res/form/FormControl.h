// The kinds of control a dialog template holds, shared by the templates and the windows and
// binding engine that are built from them.
#pragma once

// What a control of a dialog template is. The engine derives its binding kind from this and
// from the kit-button flag of the template.
enum class TFormControl {
    None,  // no control of that id
    Label,
    Edit,
    CheckBox,
    RadioButton,
    PushButton,
    GroupBox,
    ComboBox,
    ListReport,   // list with columns
    ListIcon,     // list of items
    Placeholder,  // an empty area a dialog fills with a control of its own (the HTML view)
};
