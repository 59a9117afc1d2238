// Feeds arbitrary bytes to every document reader of the records. Besides the
// sanitizers' findings it checks that whatever reads also writes back to JSON
// that reads as the same record, and that a read catalog merges without harm.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "records/account.h"
#include "records/builtin_catalog.h"
#include "records/catalog.h"
#include "records/pricing.h"

namespace {

template <class T>
void round_trip(const vantorel::Result<T, vantorel::json::Error>& first) {
  if (!first.ok()) return;
  const std::string text = vantorel::json::write(*first);
  auto again = vantorel::json::read<T>(text);
  if (!again.ok() || !(*again == *first)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vantorel;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  auto catalog = read_catalog(bytes);
  round_trip(catalog);
  if (catalog.ok()) {
    auto merged = merge_remote_catalog(*catalog);
    if (merged.ok()) {
      for (const auto& offer : merged->offers) {
        const ProgramSelection ids(offer.products.begin(), offer.products.end());
        auto quote = quote_selection(*merged, ids);
        if (!quote || quote->price != offer.price) std::abort();
      }
    }
  }
  round_trip(read_account(bytes));
  round_trip(read_releases(bytes));
  round_trip(read_identity(bytes));
  round_trip(read_order(bytes));
  round_trip(read_product(bytes));
  round_trip(read_preset(bytes));
  (void)read_config(bytes);
  return 0;
}
