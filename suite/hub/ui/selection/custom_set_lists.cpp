#include "ui/selection/custom_set_lists.h"

namespace vantorel::ui {

void draw_product_tiles(Area&, const std::vector<Product>&, const Account&, const AppState&, std::uint64_t,
                        std::optional<std::string>&) {}

bool draw_product_tile(const Area&, const AppState&, Rect, const Product&, bool, bool, bool) { return false; }

void draw_selection_items(Area&, const std::vector<Product>&, const AppState&, std::optional<std::string_view>,
                          std::optional<std::string>&) {}

void draw_preset_menu(Area&, float, const Account&, const std::vector<Product>&, const std::vector<Preset>&,
                      const Preset*, std::optional<ProgramSelection>&) {}

std::vector<std::string> preset_product_names(const std::vector<Product>&, const Preset&) { return {}; }

}  // namespace vantorel::ui
