/*
 * Implements the test helpers' file side: a private folder made with mkdtemp and removed
 * recursively, environment variables changed and restored by scope, whole-file reads and writes,
 * and the two tree paths. The folder and variable holders undo their change in their destructors.
 */
#include "temp_folder.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace vantorel::testing {

TempFolder::TempFolder() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "vantorel-test-XXXXXX").string();
  // mkdtemp rewrites the six X's in place and creates the folder with owner-only access; writing
  // through data() is allowed since C++17.
  if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // Tests may leave read-only folders behind; give write access back first.
  for (auto it = std::filesystem::recursive_directory_iterator(
           path_, std::filesystem::directory_options::skip_permission_denied, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // Symlinks are skipped because permissions() follows them and would change a folder outside
    // this one; a folder gets access before the iterator descends into it.
    if (it->is_directory(ec) && !it->is_symlink(ec)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
    }
  }
  std::filesystem::remove_all(path_, ec);
}

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
  // The old value is copied before setenv, which may replace the storage getenv pointed at.
  if (const char* old = std::getenv(name_.c_str())) old_ = old;
  if (value) {
    ::setenv(name_.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

ScopedEnv::~ScopedEnv() {
  if (old_) {
    ::setenv(name_.c_str(), old_->c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::filesystem::path build_dir() {
  return VANTOREL_TEST_BUILD_DIR;
}

std::filesystem::path source_dir() {
  return VANTOREL_TEST_SOURCE_DIR;
}

}  // namespace vantorel::testing
