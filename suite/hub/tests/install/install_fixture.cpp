/*
 * Builds program folders by hand for ProgramFolderTest: build folders with or without the
 * program's executable, raw record text, and a sorted listing of a program folder.
 */
#include "install_fixture.h"

#include <algorithm>

#include "install/archive.h"

namespace vantorel::testing {

namespace fs = std::filesystem;

fs::path ProgramFolderTest::make_build(const std::string& name, const std::optional<std::string>& executable,
                                       const std::string& id) {
  // create_directories also makes the program folder, so no record or earlier call is needed
  // first.
  const fs::path dir = folder(id) / name;
  fs::create_directories(dir);
  // The file name comes from executable_name(id), so id must be one for which it gives a name.
  if (executable) write_file(dir / *executable_name(id), *executable);
  return dir;
}

void ProgramFolderTest::write_record(const std::string& json, const std::string& id) {
  fs::create_directories(folder(id));
  write_file(folder(id) / "active.json", json);
}

std::vector<std::string> ProgramFolderTest::listing(const std::string& id) const {
  std::vector<std::string> names;
  std::error_code ec;
  // The error_code overload makes a missing folder give an empty listing rather than throw.
  for (const auto& entry : fs::directory_iterator(folder(id), ec)) names.push_back(entry.path().filename().string());
  // The sort makes listings comparable with == whatever order the directory returns.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace vantorel::testing
