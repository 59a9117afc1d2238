// Opens the real window with the custom-set page or one of the order dialogs
// drawn from a fixed signed-in state, for looking at them under a display:
//
//   custom_set_preview page|product|bundle|set1|set5|set16 [status]
//
// The page stands in the main window's content column; nothing is sent
// anywhere (actions are dropped), but the page's own controls work.
#include <cstdio>
#include <cstring>
#include <string>

#include "main/app.h"
#include "main/create_app.h"
#include "records/builtin_catalog.h"
#include "ui/fonts.h"
#include "ui/selection/frame.h"
#include "ui/icons.h"
#include "ui/kit.h"
#include "ui/selection/custom_set_page.h"
#include "ui/window_shell.h"

namespace {

using namespace vantorel;

AccountState preview_account() {
  AccountState s;
  s.catalog = builtin_catalog().value();
  s.catalog.discounts = DiscountTable{{2, 5}, {3, 10}};
  for (std::uint64_t k = 4; k <= 16; ++k) (*s.catalog.discounts)[k] = 15;
  s.catalog.offers = {{"Фотостудия", {"develop", "photo"}, 1290, PresetMode::price, 0},
                      {"Графика", {"paint", "vector", "comic"}, 1690, PresetMode::percent, 15}};
  s.prices_live = true;
  s.account.login = "demo";
  s.saved.login = "demo";
  s.saved.expires_at = 4102444800;  // the login must not run out while the window is looked at
  s.account.orders = {{"o1", "photo", {}, 890, "pending"}};
  return s;
}

ProgramSelection first_programs(const Catalog& catalog, std::size_t n) {
  ProgramSelection out;
  for (std::size_t i = 0; i < n && i < catalog.products.size(); ++i) out.insert(catalog.products[i].id);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "page";
  const bool status = argc > 2 && std::strcmp(argv[2], "status") == 0;
  ui::IconBatch& icons = ui::program_icon_images();
  ui::WindowSettings settings;
  settings.application_id = "vantorel-custom-set-preview";
  settings.fonts = ui::bake_fonts;
  auto result = ui::run_window(settings, [&](ui::CreationContext& context) -> std::unique_ptr<App> {
    ui::install_fonts(context.pixels_per_point);
    AppState state = initial_app_state(ui::load_program_icons(context.textures));
    state.account_state = preview_account();
    state.page = Page::custom_set;
    // A dialog opens over frames already drawn; ask for its focus then.
    state.focus_request = false;
    const Catalog& catalog = state.account_state->catalog;
    if (status) {
      state.status_text = "Заявка на одну из программ уже отправлена. Обновите список.";
      state.status_is_error = true;
    }
    if (what == "page") {
      state.selection = {"paint", "sound", "vector"};
    } else if (what == "product") {
      state.order_dialog = OrderDraft{catalog.products[0], "0"};
    } else if (what == "bundle") {
      state.order_dialog = OrderDraft{catalog.bundle, "0"};
    } else {
      const std::size_t n = std::stoul(what.substr(3));
      state.order_dialog = OrderDraft{*quote_selection(catalog, first_programs(catalog, n)), "0"};
    }
    return std::make_unique<HubApp>(std::move(state), [frames = 0](AppState& app, Toolkit& toolkit) mutable {
      if (++frames == 3) {
        app.focus_request = true;
        toolkit.request_repaint();
      }
      ui::ToolkitRepaints repaints(toolkit);
      const ui::Area root = ui::begin_root_area(repaints);
      const ui::Rect window = root.rect;
      ui::paint_rect(root, window, ui::WINDOW_FILL);
      ActionSlot slot;
      if (app.order_dialog) {
        ui::draw_frame(app, toolkit, root, [](AppState&, Toolkit&, UiAction) {});
      } else {
        ui::draw_custom_set_page(root, app, slot);
      }
      ui::end_root_area();
    });
  });
  (void)icons;
  if (!result) {
    std::fprintf(stderr, "Error: %s\n", result.error().c_str());
    return 1;
  }
  return 0;
}
