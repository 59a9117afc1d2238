/*
 * Prices a set of program ids from the catalog: single prices summed, the size's tier percent
 * taken off, then the bundle price for the whole suite or a cheaper exact-match offer instead.
 */
#include "records/pricing.h"

#include <algorithm>

namespace vantorel {

std::uint64_t max_discount_tier(const Catalog& catalog) {
  if (!catalog.discounts) return 1;
  const std::uint64_t n = catalog.products.size();
  if (n < 2) return 1;
  // The first missing count ends the run: 5 programs with discounts for 2, 3 and 4 give 4.
  for (std::uint64_t k = 2; k <= n; ++k) {
    if (!catalog.discounts->contains(k)) return k - 1;
  }
  return n;
}

// Adding 50 rounds halves up: subtotal 1185 at 10 percent gives (90*1185+50)/100 = 1067.
std::uint64_t discounted_price(std::uint64_t subtotal, std::uint64_t percent) {
  // Catalogs that reach pricing hold prices up to 10,000,000 and percents up to
  // 99, so this stays far inside 64 bits.
  return std::max<std::uint64_t>(1, ((100 - percent) * subtotal + 50) / 100);
}

const Preset* find_offer(const Catalog& catalog, const ProgramSelection& selection) {
  for (const auto& offer : catalog.offers) {
    if (offer.products.size() == selection.size() &&
        std::equal(offer.products.begin(), offer.products.end(), selection.begin())) {
      return &offer;
    }
  }
  return nullptr;
}

std::optional<Quote> quote_selection(const Catalog& catalog, const ProgramSelection& selection) {
  const std::uint64_t m = selection.size();
  if (m == 0 || m > max_discount_tier(catalog)) return std::nullopt;
  // For m of 2 or more, passing the cap means discounts exists and holds m; one program never
  // reads it.
  const std::uint64_t percent = m == 1 ? 0 : catalog.discounts->at(m);

  Quote quote;
  for (const auto& id : selection) {
    const auto program = std::find_if(catalog.products.begin(), catalog.products.end(),
                                      [&](const Product& p) { return p.id == id; });
    if (program == catalog.products.end()) return std::nullopt;
    quote.programs.push_back(*program);
    quote.subtotal += program->price;
  }
  const std::uint64_t tier_price = discounted_price(quote.subtotal, percent);
  const Preset* offer = find_offer(catalog, selection);
  if (offer) quote.offer_name = offer->name;
  quote.discount = percent;

  // The bundle price wins even when the tier or an offer is cheaper.
  if (m == catalog.products.size()) {
    quote.price = catalog.bundle.price;
    quote.whole_suite = true;
    return quote;
  }
  quote.price = tier_price;
  if (offer && offer->price < tier_price) {
    quote.price = offer->price;
    quote.discount = offer->mode == PresetMode::percent ? offer->value : 0;
  }
  return quote;
}

bool is_offered_at_price(const Catalog& catalog, std::string_view id, std::uint64_t expected_price) {
  for (const auto& p : catalog.products) {
    if (p.id == id && p.price == expected_price) return true;
  }
  return catalog.bundle.id == id && catalog.bundle.price == expected_price;
}

}  // namespace vantorel
