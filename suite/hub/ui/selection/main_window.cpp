#include "ui/selection/main_window.h"

namespace vantorel::ui {

void draw_main_window(AppState&, const Area&, Rect, ActionSlot&) {}

}  // namespace vantorel::ui
