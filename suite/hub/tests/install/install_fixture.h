#pragma once
// A private Local AppData folder per test, and builds made by hand in it.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "install/folders.h"
#include "temp_folder.h"

namespace vantorel::testing {

class ProgramFolderTest : public ::testing::Test {
 protected:
  ProgramFolderTest() : data_("XDG_DATA_HOME", (home_ / "data").string()), home_env_("HOME", home_.path().string()) {}

  // The folder program_dir gives for the id (not created).
  std::filesystem::path folder(const std::string& id = "paint") const {
    return home_ / "data" / "Vantorel" / "Programs" / id;
  }
  // A build folder holding `executable` (when given) under the program's executable name.
  std::filesystem::path make_build(const std::string& name, const std::optional<std::string>& executable,
                                   const std::string& id = "paint");
  void write_record(const std::string& json, const std::string& id = "paint");
  std::string record(const std::string& id = "paint") const { return read_file(folder(id) / "active.json"); }
  // Every entry of the program folder, by name, sorted.
  std::vector<std::string> listing(const std::string& id = "paint") const;

  TempFolder home_;
  ScopedEnv data_;
  ScopedEnv home_env_;
};

}  // namespace vantorel::testing
