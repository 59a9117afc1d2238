// One install through the hub's own code path, for tools/bench/install.sh:
//   install_bench_driver '<release record JSON>' <token>
// Installs into the Local AppData folder of the environment and prints the
// outcome; the script measures wall time and peak memory around it.
#include <cstdio>
#include <string>

#include "api/client.h"
#include "install/download.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s '<release record JSON>' <token>\n", argv[0]);
    return 2;
  }
  auto package = vantorel::json::read<vantorel::Package>(argv[1]);
  if (!package) {
    std::fprintf(stderr, "the release record does not read\n");
    return 2;
  }
  auto client = vantorel::create_client(/*long_running=*/true);
  if (!client) {
    std::fprintf(stderr, "%s\n", client.error().c_str());
    return 1;
  }
  auto progress = vantorel::new_progress();
  const auto result = vantorel::download_and_install(*package, *client->agent, client->base, argv[2], progress);
  if (!result) {
    std::fprintf(stderr, "%s\n", result.error().c_str());
    return 1;
  }
  std::printf("installed %llu bytes\n", static_cast<unsigned long long>(progress->bytes.load()));
  return 0;
}
