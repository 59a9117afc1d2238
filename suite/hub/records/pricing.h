#pragma once
// Prices of sets of programs, from the catalog alone: single prices added up,
// the quantity discount for the set's size taken off, a ready-made offer with
// exactly these programs when it is cheaper, and the bundle's price for the
// whole suite.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "records/catalog.h"

namespace vantorel {

// Program ids chosen together: ascending byte order, no repeats.
using ProgramSelection = std::set<std::string>;

struct Quote {
  std::vector<Product> programs;          // the catalog's programs, in the selection's order
  std::optional<std::string> offer_name;  // the offer with exactly these programs, if any
  std::uint64_t subtotal = 0;             // sum of the single prices
  std::uint64_t discount = 0;             // percent in effect
  std::uint64_t price = 0;                // monthly price of the set
  bool whole_suite = false;               // every program chosen, priced as the bundle
  friend bool operator==(const Quote&, const Quote&) = default;
};

// The largest number of programs that can be priced together (at least 1):
// the discount table must hold every count from 2 up to it.
std::uint64_t max_discount_tier(const Catalog& catalog);

// The price of a selection, or none when it is empty, too large for the
// discount table, or names an id the catalog's programs lack ("all" included).
std::optional<Quote> quote_selection(const Catalog& catalog, const ProgramSelection& selection);

// The first offer whose program ids are exactly the selection, in order.
const Preset* find_offer(const Catalog& catalog, const ProgramSelection& selection);

// Whether a program of the catalog, or the bundle, has this id and exactly this price.
bool is_offered_at_price(const Catalog& catalog, std::string_view id, std::uint64_t expected_price);

// max(1, round((100 - percent) % of subtotal)), a half rouble rounded up.
std::uint64_t discounted_price(std::uint64_t subtotal, std::uint64_t percent);

}  // namespace vantorel
