#pragma once
// Test helpers: a private temporary folder and scoped environment variables.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace vantorel::testing {

// A fresh folder under the system's temporary folder, removed with its content
// when the object goes away.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Sets (or, with nullopt, unsets) an environment variable for the scope.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// Writes bytes to a file, creating or truncating it.
void write_file(const std::filesystem::path& path, const std::string& bytes);
// Reads a whole file; empty when it cannot be read.
std::string read_file(const std::filesystem::path& path);

// The build tree and source tree of the running tests (fixed when the tests are built).
std::filesystem::path build_dir();
std::filesystem::path source_dir();

}  // namespace vantorel::testing
