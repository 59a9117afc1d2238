#include "ui/selection/program_rows.h"

namespace vantorel::ui {

void draw_program_rows(Area&, const std::vector<Product>&, const std::vector<Package>&, std::string_view,
                       const AppState&, std::string_view, ActionSlot&) {}

bool is_newer_version(std::string_view, std::string_view) { return false; }

}  // namespace vantorel::ui
