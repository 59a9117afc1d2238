#pragma once
// The hub's own price list, and the merge of the service's catalog onto it:
// the service sets the prices, the discount table and the ready-made offers;
// the programs themselves (ids, names, descriptions, order) and the bundle's
// id, name and description always come from the built-in copy.
#include <string>
#include <string_view>

#include "platform/result.h"
#include "records/catalog.h"

namespace vantorel {

// Highest price, in roubles, of a program or the bundle that the hub accepts.
inline constexpr std::uint64_t max_catalog_price = 10'000'000;
// Highest discount percent the hub accepts from the service.
inline constexpr std::uint64_t max_discount_percent = 99;
// Most ready-made offers a service catalog may hold.
inline constexpr std::size_t max_offers = 24;
// Longest offer name, in Unicode characters.
inline constexpr std::size_t max_offer_name_chars = 64;

// The built-in catalog text (a JSON document generated from the program table).
std::string_view builtin_catalog_text();

// The built-in catalog, read anew at every call, or messages::bad_service_data.
Result<Catalog> builtin_catalog();

// The merged catalog, or messages::bad_service_data when anything in the
// service's copy is in doubt; nothing of a refused copy is ever used.
Result<Catalog> merge_remote_catalog(Catalog remote);

}  // namespace vantorel
