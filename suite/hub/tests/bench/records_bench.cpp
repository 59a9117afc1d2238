// Reading a 256 KiB catalog document: our record reader against a DOM parse of
// the same bytes by nlohmann/json.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <string>

#include "records/catalog.h"
#include "records/json.h"

namespace {

// A catalog in the shape the service sends, padded with programs (and the
// members the reader skips) until it holds 256 KiB.
std::string catalog_document(std::size_t target) {
  std::string doc = R"({"discounts":{"2":0,"3":20,"4":25},"offers":[)";
  for (int i = 0; i < 24; ++i) {
    if (i) doc += ',';
    doc += R"({"name":"Набор )" + std::to_string(i) + R"(","products":["paint","photo","sound"],"price":1200,)"
           R"("mode":"percent","value":20})";
  }
  doc += R"(],"bundle":{"id":"all","name":"Все программы","price":5990},"products":[)";
  for (int i = 0; doc.size() < target - 300; ++i) {
    if (i) doc += ",\n";
    doc += R"({"id":"program-)" + std::to_string(i) + R"(","name":"Vantorel Program )" + std::to_string(i) +
           R"(","price":)" + std::to_string(290 + i % 1000) +
           R"(,"accent":"#c2410c","category":"Графика","description":"Рисование кистями по холсту, слои и )"
           R"(поддержка графического планшета \"Pro\"\n","tags":["a","b"],"rating":4.5})";
  }
  doc += "]}";
  while (doc.size() < target) doc += ' ';
  return doc;
}

const std::string& document() {
  static const std::string doc = catalog_document(256 * 1024);
  return doc;
}

void read_with_records(benchmark::State& state) {
  const std::string& doc = document();
  for (auto _ : state) {
    auto catalog = vantorel::read_catalog(doc);
    if (!catalog.ok()) std::abort();
    benchmark::DoNotOptimize(catalog);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(doc.size()));
}
BENCHMARK(read_with_records)->Unit(benchmark::kMicrosecond);

void parse_with_nlohmann(benchmark::State& state) {
  const std::string& doc = document();
  for (auto _ : state) {
    auto value = nlohmann::json::parse(doc);
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(doc.size()));
}
BENCHMARK(parse_with_nlohmann)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
