#include "ui/glyphs.h"

namespace vantorel::ui {

void note_drawn_text(std::string_view) {}

}  // namespace vantorel::ui
