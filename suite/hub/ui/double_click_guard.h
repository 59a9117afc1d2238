#pragma once
// A double-click's second press lands on whatever its first click left on the
// screen. When that first click closed a dialog or brought up another screen,
// the second press would act on a control the person never aimed at: a tile
// that now stands where "Изменить набор" stood, the sign-in form after "Выйти".
#include <cstdint>

namespace vantorel::ui {

// Call once per frame, after ImGui::NewFrame and before anything is drawn,
// with a number naming what the frame shows (its screen, page or dialog). The
// second press of a double-click made when the frame showed something else is
// caught: nothing sees the press, the button held or its release. Other
// double-clicks, and clicks further apart, reach the screen as they are.
void guard_double_click(std::uint64_t scene);

}  // namespace vantorel::ui
