/*
 * Reads catalog records from whole JSON documents and gives PresetMode its JSON form. The mode is
 * written as a bare string. It is read either as that string or as a one-key object whose value is
 * null, such as {"percent": null}. Any other name, or any other number of keys, is refused with a
 * message.
 */
#include "records/catalog.h"

namespace vantorel {

namespace {

std::optional<PresetMode> mode_named(std::string_view name) {
  if (name == "percent") return PresetMode::percent;
  if (name == "price") return PresetMode::price;
  return std::nullopt;
}

}  // namespace

Result<Product, json::Error> read_product(std::string_view bytes) { return json::read<Product>(bytes); }
Result<Preset, json::Error> read_preset(std::string_view bytes) { return json::read<Preset>(bytes); }
Result<Catalog, json::Error> read_catalog(std::string_view bytes) { return json::read<Catalog>(bytes); }
Result<Config, json::Error> read_config(std::string_view text) { return json::read<Config>(text); }

}  // namespace vantorel

namespace vantorel::json {

bool Codec<PresetMode>::read(Reader& r, PresetMode& out) {
  const auto unknown = [&](std::string_view name) {
    return r.fail("unknown variant `" + std::string(name) + "`, expected `percent` or `price`");
  };
  if (r.peek() == Reader::Kind::string) {
    std::string name;
    if (!r.read_string(name, expected)) return false;
    const auto mode = mode_named(name);
    if (!mode) return unknown(name);
    out = *mode;
    return true;
  }
  if (!r.begin_object(expected)) return false;
  std::string_view key;
  // An object with no key is an error, unless next_key has already failed, in which case that
  // failure's message stands.
  if (!r.next_key(key)) return r.failed() ? false : r.fail("invalid type: empty map, expected " + std::string(expected));
  const auto mode = mode_named(key);
  if (!mode) return unknown(key);
  if (!r.read_null()) return false;
  if (r.next_key(key)) return r.fail("invalid length 2, expected map with a single key");
  if (r.failed()) return false;
  out = *mode;
  return true;
}

void Codec<PresetMode>::write(Writer& w, PresetMode v) { w.string(v == PresetMode::percent ? "percent" : "price"); }

}  // namespace vantorel::json
