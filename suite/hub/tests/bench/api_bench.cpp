// One full library load (GET account, catalog and releases on one fresh client)
// against the local test service, beside the curl command-line tool fetching
// the same three answers with the same trust anchor, headers and connection
// mapping. Run by hand:
//   build/suite/hub/tests/bench/api_bench --benchmark_min_time=2
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "api/client.h"
#include "api/operations.h"
#include "test_service.h"

namespace vantorel {
namespace {

using testing::TestService;

struct Setup {
  TestService& service = TestService::shared();
  testing::ScopedEnv port = service.use_https();
  Saved saved;

  Setup() {
    service.reset();
    service.add_account("anna", "correct horse battery");
    const auto t = service.issue_token("anna", 4'102'444'800);
    saved = Saved{t.login, t.token, std::string(TestService::origin()) + "/", t.expires_at};
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

void BM_LoadLibrary(benchmark::State& state) {
  auto& s = setup();
  std::size_t requests = 0;
  for (auto _ : state) {
    auto client = create_client(false);
    if (!client) {
      state.SkipWithError("no client");
      break;
    }
    auto library = load_library(*client, s.saved);
    if (!library || !library->notice.empty()) {
      state.SkipWithError("library did not load whole");
      break;
    }
    requests += 3;
    benchmark::DoNotOptimize(library);
  }
  state.counters["requests"] = benchmark::Counter(static_cast<double>(requests), benchmark::Counter::kAvgIterations);
  s.service.control("DELETE", "/requests");
}
BENCHMARK(BM_LoadLibrary)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same three requests from the curl tool, one process and one connection
// (--next keeps it), so the figure includes starting the tool.
std::string curl_command() {
  auto& s = setup();
  const std::string common = "--silent --show-error --fail --proto =https --proto-redir =https --max-redirs 0"
                             " --cacert '" + TestService::root_ca().string() + "' --capath /nonexistent"
                             " --connect-to " + TestService::host() + ":443:127.0.0.1:" +
                             std::to_string(s.service.https_port()) +
                             " --connect-timeout 12 --max-time 18 -H 'X-Vantorel-Client: launcher'"
                             " -o /dev/null -w '%{size_download} %{size_header} %{num_connects} %{time_total}\\n' ";
  const std::string auth = " -H 'Authorization: Bearer " + s.saved.token + "'";
  const std::string base = TestService::origin() + "/v2/";
  return "curl " + common + auth + " " + base + "account --next " + common + base + "catalog --next " + common +
         auth + " " + base + "releases";
}

// Wall time includes starting the tool; "transfer_ms" is what curl itself
// reports for the three transfers (connection, TLS and answers only).
void BM_CurlTool(benchmark::State& state) {
  const std::string command = curl_command();
  double transfer_seconds = 0;
  for (auto _ : state) {
    FILE* p = ::popen(command.c_str(), "r");
    if (p == nullptr) {
      state.SkipWithError("curl did not start");
      break;
    }
    char line[256];
    while (std::fgets(line, sizeof line, p) != nullptr) {
      double body = 0, header = 0, connects = 0, total = 0;
      if (std::sscanf(line, "%lf %lf %lf %lf", &body, &header, &connects, &total) == 4) transfer_seconds += total;
    }
    if (::pclose(p) != 0) {
      state.SkipWithError("curl failed");
      break;
    }
  }
  state.counters["transfer_ms"] =
      benchmark::Counter(transfer_seconds * 1000.0, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CurlTool)->Unit(benchmark::kMillisecond)->UseRealTime();

// Sizes of the three answers as curl saw them, printed once.
void print_sizes() {
  FILE* p = ::popen(curl_command().c_str(), "r");
  if (p == nullptr) return;
  char line[256];
  const char* names[] = {"account", "catalog", "releases"};
  int i = 0;
  std::fprintf(stderr, "answers (body bytes, header bytes, connections opened, seconds):\n");
  while (std::fgets(line, sizeof line, p) != nullptr && i < 3) std::fprintf(stderr, "  %-8s %s", names[i++], line);
  ::pclose(p);
}

}  // namespace
}  // namespace vantorel

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  vantorel::print_sizes();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
