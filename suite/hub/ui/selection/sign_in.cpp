#include "ui/selection/sign_in.h"

namespace vantorel::ui {

void draw_sign_in_screen(const Area&, AppState&, Rect, ActionSlot&) {}

}  // namespace vantorel::ui
