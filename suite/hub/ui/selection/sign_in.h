#pragma once
// The sign-in screen: the brand panel on the left and the one form of the
// three modes (sign in, register, new password) on the right.
#include "main/app_state.h"
#include "ui/kit.h"

namespace vantorel::ui {

// Draws the screen into the area's rectangle (the window); field texts, the
// check box and the focus request are written into `state`, everything else
// goes to `slot`.
void draw_sign_in_screen(const Area& area, AppState& state, ActionSlot& slot);

}  // namespace vantorel::ui
