/*
 * Describes the Command Setting page as four rows of a label and a drop-down list, built once on
 * first call and returned by reference.
 */
#include "res/Templates.h"

#include "res/ControlIds.h"

const DialogTemplate& CommandPageTemplate()
{
    using K = ControlKind;
    // pointSize 10 makes the builder scale the desktop font by 10/9. Rows stand 22 units apart,
    // and each list's height is that of its dropped list. Each list's accessible name equals its
    // label's caption, so the builder makes that label its buddy.
    static const DialogTemplate dialog{130,
                                       "",
                                       350,
                                       166,
                                       10,
                                       {
                                           {0, K::Label, "Character Type", 89, 44, 62, 12},
                                           {CommandId::CharType, K::DropDownList, "", 157, 44, 103, 134,
                                            ControlStyle::None, 0, "Character Type"},
                                           {0, K::Label, "Command Mode", 89, 66, 62, 12},
                                           {CommandId::CommandMode, K::DropDownList, "", 157, 66, 103, 110,
                                            ControlStyle::None, 0, "Command Mode"},
                                           {0, K::Label, "BaudRate Select", 89, 88, 62, 12},
                                           {CommandId::BaudRate, K::DropDownList, "", 157, 88, 103, 53,
                                            ControlStyle::None, 0, "BaudRate Select"},
                                           {0, K::Label, "Passthru Mode", 89, 110, 62, 12},
                                           {CommandId::Passthru, K::DropDownList, "", 157, 110, 103, 47,
                                            ControlStyle::None, 0, "Passthru Mode"},
                                       }};
    return dialog;
}
