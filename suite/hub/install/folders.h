#pragma once
// Program folders under the Local AppData folder, their lock, and the
// active-build record "active.json" that names the current build folder and
// the previous one.
//
//   <Local AppData>/Vantorel/Programs/<program id>/
//     install.lock        locked by installs and launches, never deleted
//     active.json         {"current":{"directory":..,"version":..},"previous":null}
//     build-XXXXXX/       one unpacked build each
//     .tmpXXXXXX.zip      a download in progress
//     .tmpXXXXXX          a new active.json being written
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/result.h"
#include "records/json.h"
#include "records/program_table.h"

namespace vantorel {

struct Build {
  std::string directory;  // a build folder's bare name
  std::string version;    // the package's version text, unchanged
  friend bool operator==(const Build&, const Build&) = default;
};

struct Selection {
  Build current;
  std::optional<Build> previous;
  friend bool operator==(const Selection&, const Selection&) = default;
};

constexpr auto json_schema(json::Tag<Build>) {
  return json::record<Build>("struct Build", json::field("directory", &Build::directory),
                             json::field("version", &Build::version))
      .with_exact_array();
}

constexpr auto json_schema(json::Tag<Selection>) {
  return json::record<Selection>("struct Selection", json::field("current", &Selection::current),
                                 json::field("previous", &Selection::previous, json::optional | json::nullable))
      .with_exact_array();
}

// The platform every installed build is for.
inline constexpr std::string_view build_platform = "windows";

// The folder of a program; nothing is created or examined. Fails for an id
// outside the program table and when there is no Local AppData folder.
Result<platform::Path, std::string> program_dir(std::string_view program_id);

// An exclusive lock on the program folder's "install.lock", taken without
// waiting. Closing the file releases it. The folder itself is not created.
Result<platform::File, std::string> acquire_install_lock(const platform::Path& program_dir);

// The record in "active.json"; none for a missing, unreadable or malformed one.
std::optional<Selection> read_active_file(const platform::Path& program_dir);

// The compact text of a record, as "active.json" holds it.
std::string selection_json(const Selection& selection);

// Replaces "active.json" whole (temporary file, flush, atomic move); the old
// record stays as it was on failure.
Status<std::string> write_active_file(const platform::Path& program_dir, const Selection& selection);

// "build-" followed by one or more ASCII letters or digits.
bool is_build_folder_name(std::string_view name);

// The build's folder when its name is acceptable and it is a real directory
// (not a link) inside the program folder.
std::optional<platform::Path> build_dir_path(const platform::Path& program_dir, const Build& build);

struct LaunchableBuild {
  Build build;
  platform::Path executable;
};

// The record's current build, else its previous one, whose folder holds the
// program's executable.
std::optional<LaunchableBuild> launchable_build_of(const platform::Path& program_dir, const Selection& selection,
                                                   std::string_view program_id, std::string_view platform_name);

// The same for the record in "active.json"; none without a readable one.
std::optional<LaunchableBuild> find_launchable_build(const platform::Path& program_dir, std::string_view program_id,
                                                     std::string_view platform_name);

// The version of the build that a launch would start, if any.
std::optional<std::string> installed_version(std::string_view program_id);

// (program id, version) of every installed program, in table order.
std::vector<std::pair<std::string, std::string>> collect_installed(
    const std::array<ProgramInfo, program_count>& table);

}  // namespace vantorel
