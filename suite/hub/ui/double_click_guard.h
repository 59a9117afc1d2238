#pragma once
// The second and later presses of a multi-click land on whatever the first
// click left under the pointer. When that first click closed a dialog,
// brought up another screen or moved another control into its place, they
// would act on a control the person never aimed at: a tile that now stands
// where "Изменить набор" stood, the next chosen line's "×", "Вернуться ко
// входу" where "Создать аккаунт" was, the sign-in form after "Выйти".

namespace vantorel::ui {

// Call once per frame, after ImGui::NewFrame and before anything is drawn.
// A later press of a multi-click is judged by the control under the pointer
// where it is pressed. It reaches the screen only when that control stood
// there when the first press was made, showing what it shows now (its place,
// its label, whether it is the chosen one or disabled): on the control the
// first press went to it goes on with the multi-click, on another one (a
// neighbouring chip) it is a click of its own. Otherwise nothing sees the
// press, the button held or its release. A first press that went to no
// control guards nothing, and a key pressed between two clicks makes the
// second one a click of its own. Clicks further apart than a multi-click
// reach the screen as they are.
void guard_double_click();

}  // namespace vantorel::ui
