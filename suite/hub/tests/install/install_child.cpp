// A separate process that installs a package from the body on its standard
// input, so tests can kill an install at any moment.
//   install_child <program id> <version> <sha256> <size>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "install/download.h"
#include "install/folders.h"

namespace {

class StandardInput : public vantorel::BodyStream {
 public:
  std::optional<std::size_t> read(std::span<std::byte> buffer) override {
    auto n = in_.read_some(buffer);
    if (!n) return std::nullopt;
    return *n;
  }
  ~StandardInput() override { (void)in_.release(); }

 private:
  vantorel::platform::File in_{0};
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  vantorel::Package package;
  package.product = argv[1];
  package.platform = "windows";
  package.architecture = "x64";
  package.version = argv[2];
  package.sha256 = argv[3];
  package.size = std::strtoull(argv[4], nullptr, 10);
  const auto folder = vantorel::program_dir(package.product);
  if (!folder) return 3;
  StandardInput body;
  vantorel::InstallProgress progress;
  const auto result = vantorel::install_from_body(*folder, package, body, progress);
  if (!result) std::fprintf(stderr, "%s\n", result.error().c_str());
  return result ? 0 : 1;
}
