// ImGui work of one main-window frame, headless: the library page with every
// program listed, for the suite's sixteen programs and for a catalog of 500.
#include <benchmark/benchmark.h>

#include <string>

#include "screen_fixture.h"
#include "ui/kit.h"
#include "ui/selection/main_window.h"

namespace vantorel::testing {
namespace {

// Builds a signed-in state whose catalog is padded with made-up products up to `programs` (none
// are added if it already holds that many), then offers one Windows x64 build of 157,286,400 bytes
// for every product, so the library page has a row for each.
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
  // Two programs are marked installed, one at 0.9.0, below the 1.0.0 build offered for it.
  state.installed = {{"paint", "0.9.0"}, {"photo", "1.0.0"}};
  return state;
}

void BM_MainWindowFrame(benchmark::State& bench) {
  AppState state = library_of(std::size_t(bench.range(0)));
  UiHarness ui(ImVec2(1110, 750));
  const auto body = [&] {
    const ui::Area root = ui::begin_root_area(ui.toolkit());
    ActionSlot slot;
    ui::draw_main_window(state, root, root.rect, slot);
    ui::end_root_area();
  };
  // One untimed frame first, so first-frame setup stays out of the measured loop.
  ui.frame(body);
  for (auto _ : bench) ui.frame(body);
}
// Each Arg reaches library_of as the program count.
BENCHMARK(BM_MainWindowFrame)->Arg(16)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vantorel::testing

BENCHMARK_MAIN();
