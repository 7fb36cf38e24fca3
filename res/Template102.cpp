/*
 * Describes the main window as data: the interface group with its port and rate lists, the file
 * and device buttons, the tab control, and a receive and send area whose fields, labels, check
 * boxes and buttons all start hidden. The template is built once on first call and returned by
 * reference.
 */
#include "res/Templates.h"

#include "res/ControlIds.h"

const DialogTemplate& MainWindowTemplate()
{
    using K = ControlKind;
    namespace S = ControlStyle;
    // Coordinates are dialog units. The heights given for Port and PortSettings are those of the
    // dropped lists, since the builder keeps each list at its own one-line height. Each list's
    // accessible name equals the caption of the label beside it, which is how the builder makes
    // that label its buddy.
    static const DialogTemplate dialog{
        102,
        "Lumetra1.5",
        398,
        284,
        9,
        {
            {0, K::GroupBox, "Interface Setting", 7, 7, 158, 79},
            {0, K::Label, "Com Port Select", 15, 19, 74, 12},
            {0, K::Label, "Buad Rate", 15, 35, 74, 12},
            {MainId::Port, K::DropDownList, "", 90, 15, 69, 103, S::None, 0, "Com Port Select"},
            {MainId::PortSettings, K::DropDownCombo, "", 90, 33, 69, 87, S::None, 0, "Buad Rate"},
            {MainId::OpenCom, K::PushButton, "Open COM", 52, 53, 94, 26},
            {MainId::Load, K::PushButton, "Load", 173, 19, 52, 21},
            {MainId::Save, K::PushButton, "Save", 235, 19, 52, 21},
            {MainId::SetAllDefault, K::PushButton, "Set All Default", 299, 19, 82, 21},
            {MainId::DownloadSetting, K::PushButton, "Download Setting To VFD", 285, 53, 96, 26},
            {MainId::Tabs, K::TabControl, "Tab1", 7, 94, 384, 183},
            {MainId::ReceiveText, K::MultiLineEdit, "", 57, 140, 298, 79, S::Hidden, 0, "Receive"},
            {MainId::SendText, K::MultiLineEdit, "", 55, 231, 298, 36, S::Hidden, 0, "Send"},
            {MainId::GetSetting, K::PushButton, "Get Setting From VFD", 176, 53, 96, 26},
            {MainId::ReceiveHex, K::CheckBox, "16hex", 13, 158, 34, 14, S::Hidden | S::TextLeftOfBox},
            {0, K::Label, "Receive", 15, 142, 32, 18, S::Hidden},
            {0, K::Label, "Send", 17, 231, 30, 14, S::Hidden},
            {MainId::SendHex, K::CheckBox, "16hex", 13, 245, 34, 14, S::Hidden | S::TextLeftOfBox},
            {MainId::ClearReceive, K::PushButton, "Clear", 357, 189, 26, 18, S::Hidden},
            {MainId::ClearSend, K::PushButton, "Clear", 357, 241, 26, 18, S::Hidden},
            {MainId::Send, K::PushButton, "Send", 357, 215, 26, 18, S::Hidden},
        }};
    return dialog;
}
