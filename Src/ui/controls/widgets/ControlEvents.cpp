/*
 * Defines the three notify event types. AskParent stamps the control as the event's source and id
 * before the parent handles it; with no parent, the event stays allowed.
 */
#include "ui/controls/widgets/ControlEvents.h"

#include <wx/window.h>

wxDEFINE_EVENT(WM_TREE_CHECK_CLICK, CControlNotifyEvent);
wxDEFINE_EVENT(WM_TREE_ITEM_EXPANDING, CControlNotifyEvent);
wxDEFINE_EVENT(WM_COMBO_DROPDOWN, CControlNotifyEvent);

bool AskParent(wxWindow& control, CControlNotifyEvent& event) {
    event.SetEventObject(&control);
    event.SetId(control.GetId());
    if (wxWindow* parent = control.GetParent()) parent->GetEventHandler()->ProcessEvent(event);
    return event.IsAllowed();
}
