// ImGui's CPU work for one frame (NewFrame to Render), headless with the hub's
// baked fonts: a frame made of the drawing kit's routines, and one frame per
// screen through draw_frame. Add a screen by adding a line to kScreens.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "screen_fixture.h"
#include "ui/kit.h"
#include "ui/selection/custom_set_page.h"
#include "ui/selection/status_box.h"

namespace vantorel::testing {
namespace {

struct ScreenCase {
  const char* name;
  AppState (*state)();
  ImVec2 size;
};

// The sign-in form's longest mode, with a message in the status box.
AppState sign_in_reset_state() {
  AppState state = signed_out_state();
  state.auth_mode = AuthMode::reset_password;
  state.status_text = "Пароль должен содержать от 12 до 256 символов.";
  state.status_is_error = true;
  return state;
}
// Signed in with a build offered for every program of a catalog of `programs`
// (the sixteen and made-up ones), two of them installed: the library page lists them all.
AppState library_of(std::size_t programs) {
  AppState state = signed_in_state();
  AccountState& signed_in = *state.account_state;
  auto& products = signed_in.catalog.products;
  for (std::size_t i = products.size(); i < programs; ++i) {
    products.push_back(Product{"extra" + std::to_string(i), "Extra " + std::to_string(i), 490,
                               "Программа номер " + std::to_string(i) + " из большого каталога."});
  }
  for (const Product& p : products) {
    Package package;
    package.product = p.id;
    package.platform = "windows";
    package.architecture = "x64";
    package.version = "1.0.0";
    package.size = 157'286'400;
    signed_in.packages.push_back(std::move(package));
  }
  state.installed = {{"paint", "0.9.0"}, {"photo", "1.0.0"}};
  return state;
}
AppState library_16() { return library_of(16); }
AppState library_500() { return library_of(500); }
// Signed in with every program in the custom set and its order dialog open.
AppState whole_set_dialog_state() {
  AppState state = signed_in_state();
  for (const Product& p : state.account_state->catalog.products) state.selection.insert(p.id);
  state.order_dialog = OrderDraft{*quote_selection(state.account_state->catalog, state.selection), "0"};
  state.focus_request = false;
  return state;
}

// One line per screen state worth timing.
const ScreenCase kScreens[] = {
    {"sign_in", signed_out_state, {1110, 750}},
    {"sign_in_reset", sign_in_reset_state, {840, 584}},
    {"main_window", signed_in_state, {1110, 750}},
    {"main_window_16_rows", library_16, {1110, 750}},
    {"main_window_500_rows", library_500, {1110, 750}},
    {"set_order_dialog_16", whole_set_dialog_state, {1110, 750}},
};

void screen_frame(benchmark::State& bench, const ScreenCase& screen) {
  ScreenFixture fixture(screen.state(), screen.size);
  fixture.frames(3);  // windows and fonts settle
  for (auto _ : bench) fixture.frame();
}

// What a busy screen asks of the kit: a brand panel with icons, headings and
// labels, fields, a check box, buttons, links, a scrolled list of rows with
// buttons and the status box with a progress bar.
void kit_frame(benchmark::State& bench) {
  UiHarness ui;
  AppState state = signed_out_state();
  auto [sender, receiver] = make_channel<WorkerResult>();
  state.operation = Operation{std::move(receiver), "Устанавливаем…", std::nullopt};
  state.operation->progress = InstallTracking{"paint", new_progress(), 150 * 1048576ull};
  state.operation->progress->progress->bytes.store(40 * 1048576ull);
  const auto body = [&] {
    using ui::Rect;
    const ui::Area root = ui::begin_root_area(ui.toolkit());
    ui::paint_rect(root, root.rect, ui::WINDOW_FILL);
    ui::paint_brand_gradient(root, Rect{0, 0, 477, 750});
    ui::heading(root, Rect{50, 40, 427, 85}, "Vantorel", {31, ui::Face::bold, ui::WHITE});
    ui::paint_program_icon(root, Rect::from_size(81, 183, 176, 176), ui::icon_texture(state, "paint"), "paint", -0.18f);
    ui::paint_program_icon(root, Rect::from_size(219, 223, 201, 201), ui::icon_texture(state, "photo"), "photo", 0.14f);
    ui::wrapped_text_in_rect(root, Rect{50, 652, 427, 700}, "16 программ для творчества и работы в одной библиотеке.",
                             {15, ui::Face::regular, ui::LIGHT_TINT});
    ui::heading(root, Rect{608, 149, 978, 195}, "Вход в Vantorel", {31, ui::Face::bold, ui::DARK_TEXT});
    ui::text_in_rect(root, Rect{608, 257, 978, 278}, "Логин", {13, ui::Face::bold, ui::DARK_TEXT});
    ui::text_field(root, Rect{608, 283, 978, 325}, "Логин", state.login, "Введите логин");
    ui::text_field(root, Rect{608, 360, 978, 402}, "Пароль", state.password, "Введите пароль", ui::Echo::masked);
    ui::check_box(root, Rect{608, 409, 978, 437}, "Показать пароль", state.show_password);
    ui::filled_button(root, Rect{608, 449, 978, 493}, "Войти", {ui::ACCENT, ui::WHITE});
    ui::link_button(root, Rect{608, 501, 800, 530}, "Создать аккаунт").clicked;
    ui::Area list = ui::begin_scroll_area(root, Rect{608, 540, 1100, 740}, ui::id_of("bench-list"));
    for (int i = 0; i < 16; ++i) {
      const Rect row = ui::allocate_block(list, ui::available_width(list) - 8, 72);
      const ui::IdScope id(std::to_string(i));
      ui::text_in_rect(list, Rect{row.x0 + 59, row.y0 + 12, row.x1 - 200, row.y0 + 36}, "Vantorel Paint",
                       {15, ui::Face::bold, ui::DARK_TEXT});
      ui::filled_button(list, Rect{row.x1 - 124, row.y0 + 18, row.x1 - 3, row.y0 + 53}, "Установить",
                        {ui::WHITE, ui::DARK_TEXT});
    }
    ui::end_scroll_area();
    ui::draw_status_box(root, Rect{608, 690, 978, 752}, state);
    ui::end_root_area();
  };
  for (int i = 0; i < 3; ++i) ui.frame(body);
  for (auto _ : bench) ui.frame(body);
}

// The custom-set page with all sixteen tiles and sixteen chosen lines, drawn
// in the main window's content column.
void custom_set_frame(benchmark::State& bench) {
  UiHarness ui;
  AppState state = signed_in_state();
  for (const Product& p : state.account_state->catalog.products) state.selection.insert(p.id);
  const auto body = [&] {
    ActionSlot slot;
    const ui::Area root = ui::begin_root_area(ui.toolkit());
    ui::paint_rect(root, root.rect, ui::WINDOW_FILL);
    ui::draw_custom_set_page(root, state, slot);
    ui::end_root_area();
  };
  for (int i = 0; i < 3; ++i) ui.frame(body);
  for (auto _ : bench) ui.frame(body);
}

}  // namespace
}  // namespace vantorel::testing

int main(int argc, char** argv) {
  using namespace vantorel::testing;
  benchmark::RegisterBenchmark("kit_frame", kit_frame);
  benchmark::RegisterBenchmark("custom_set_frame/16_tiles_16_lines", custom_set_frame);
  for (const ScreenCase& screen : kScreens) {
    benchmark::RegisterBenchmark((std::string("screen_frame/") + screen.name).c_str(),
                                 [&screen](benchmark::State& s) { screen_frame(s, screen); });
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
