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
// there when the first press was made: the same control (its id, role and
// label) in the same place. How it looks does not count, since the first
// click may have changed it (a chip chosen or no longer chosen, a tile
// ticked, greyed or no longer greyed); a greyed control takes nothing. On
// another control than the first press's (the neighbouring chip) the press is
// a click of its own; on that same control it goes on with the multi-click,
// unless the first click made it the chosen one, which then acts once.
// Otherwise nothing sees the press, the button held or its release. A first
// press that went to no control guards nothing, and a key pressed between two
// clicks makes the second one a click of its own. Clicks further apart than a
// multi-click reach the screen as they are.
void guard_double_click();

}  // namespace vantorel::ui
