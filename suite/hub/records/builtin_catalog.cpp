/*
 * Builds the catalog from JSON linked into the program and lays the service's catalog over it,
 * taking only prices, the discount table and offers that pass every check. Any doubt ends the
 * merge with the same bad_service_data message, so a caller gets either a wholly checked catalog
 * or nothing of the service's copy. The built-in copy is read again at each merge.
 */
#include "records/builtin_catalog.h"

#include <algorithm>
#include <cstddef>

#include "records/messages.h"
#include "records/pricing.h"
#include "records/unicode.h"

namespace vantorel::assets {
extern const unsigned char builtin_catalog_json[];
extern const std::size_t builtin_catalog_json_size;
}  // namespace vantorel::assets

namespace vantorel {

namespace {

// One message serves every refusal, so the caller is not told which check failed.
Failure<std::string> refuse() { return fail(std::string(messages::bad_service_data)); }

bool price_in_range(std::uint64_t price) { return price >= 1 && price <= max_catalog_price; }

}  // namespace

std::string_view builtin_catalog_text() {
  return {reinterpret_cast<const char*>(assets::builtin_catalog_json), assets::builtin_catalog_json_size};
}

Result<Catalog> builtin_catalog() {
  auto catalog = read_catalog(builtin_catalog_text());
  if (!catalog) return refuse();
  return std::move(catalog).value();
}

Result<Catalog> merge_remote_catalog(Catalog remote) {
  auto builtin = builtin_catalog();
  if (!builtin) return builtin;
  Catalog merged = std::move(builtin).value();

  if (remote.bundle.id != bundle_id) return refuse();
  if (remote.products.size() != merged.products.size()) return refuse();
  if (!price_in_range(remote.bundle.price)) return refuse();

  // Each built-in program takes the price of the first service entry with its
  // id and a price in range. With equal list lengths this admits exactly the
  // built-in ids, each once, in any order.
  for (auto& program : merged.products) {
    const auto match = std::find_if(remote.products.begin(), remote.products.end(), [&](const Product& p) {
      return p.id == program.id && price_in_range(p.price);
    });
    if (match == remote.products.end()) return refuse();
    program.price = match->price;
  }
  merged.bundle.price = remote.bundle.price;

  if (remote.discounts) {
    for (const auto& [count, percent] : *remote.discounts) {
      if (percent > max_discount_percent) return refuse();
    }
  }
  merged.discounts = std::move(remote.discounts);

  if (remote.offers.size() > max_offers) return refuse();
  merged.offers.clear();
  for (auto& offer : remote.offers) {
    std::sort(offer.products.begin(), offer.products.end());
    const ProgramSelection ids(offer.products.begin(), offer.products.end());
    // The offer keeps its now sorted list. It must name at least two programs and fewer than all
    // of them, and a selection smaller than the list refuses it.
    if (ids.size() < 2 || ids.size() >= merged.products.size() || ids.size() != offer.products.size()) {
      return refuse();
    }
    if (unicode::is_blank_only(offer.name)) return refuse();
    if (unicode::scalar_count(offer.name) > max_offer_name_chars) return refuse();
    if (unicode::has_control_char(offer.name)) return refuse();
    // The check runs against the offers already accepted into merged, so two offers for one
    // selection refuse the whole copy.
    if (find_offer(merged, ids)) return refuse();

    const auto quote = quote_selection(merged, ids);
    if (!quote) return refuse();
    std::uint64_t own_price = 0;
    if (offer.mode == PresetMode::price) {
      if (offer.value == 0) return refuse();
      own_price = offer.value;
    } else {
      if (offer.value > max_discount_percent) return refuse();
      own_price = discounted_price(quote->subtotal, offer.value);
    }
    // The stated price must be the cheaper of the selection's own quote and the offer's price. For
    // example, a quote of 900 with a price-mode value of 950 accepts only 900.
    if (offer.price != std::min(quote->price, own_price)) return refuse();
    merged.offers.push_back(std::move(offer));
  }
  return merged;
}

}  // namespace vantorel
