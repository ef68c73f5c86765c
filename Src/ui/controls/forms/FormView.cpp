/*
 * Maps each form control kind to the window class the UI texts use for it; check boxes, radio
 * buttons, push buttons and group boxes all count as buttons.
 */
#include "ui/controls/forms/FormView.h"

TUiChildClass TextClassOf(TFormControl control) {
    switch (control) {
        case TFormControl::Label:
            return TUiChildClass::Static;
        case TFormControl::Edit:
            return TUiChildClass::Edit;
        case TFormControl::CheckBox:
        case TFormControl::RadioButton:
        case TFormControl::PushButton:
        case TFormControl::GroupBox:
            return TUiChildClass::Button;
        case TFormControl::ComboBox:
            return TUiChildClass::ComboBox;
        case TFormControl::ListReport:
            return TUiChildClass::ListReport;
        case TFormControl::ListIcon:
            return TUiChildClass::ListIcon;
        // None and Placeholder fall through to Other, as would any value outside the listed kinds.
        case TFormControl::None:
        case TFormControl::Placeholder:
            break;
    }
    return TUiChildClass::Other;
}
