/*
 * Resolves a program's folder, takes its install lock, reads and replaces active.json, and picks a
 * launchable build. A lookup flows from installed_version to program_dir, then
 * find_launchable_build, read_active_file and launchable_build_of. build_dir_path vets each folder
 * name and folder before find_executable looks inside. Only ids from the program table ever become
 * path components, and only "build-" names accepted by is_build_folder_name become build folders.
 */
#include "install/folders.h"

#include <limits>

#include "install/archive.h"
#include "install/messages.h"

namespace vantorel {
namespace {

using platform::Path;

bool is_ascii_alphanumeric(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

Result<Path, std::string> program_dir(std::string_view program_id) {
  // The id is checked against the table before it is joined into a path.
  if (!find_program(program_id)) return fail(install_messages::invalid_build);
  const auto local = platform::local_app_data_folder();
  if (!local) return fail(install_messages::write_failed);
  return *local / "Vantorel" / "Programs" / std::string(program_id);
}

Result<platform::File, std::string> acquire_install_lock(const Path& program_dir) {
  auto file = platform::open_lock_file(program_dir / "install.lock");
  if (!file) return fail(install_messages::write_failed);
  // Without waiting, a second concurrent install fails at once with install_running instead of
  // blocking.
  if (!platform::lock_exclusive(*file, /*wait=*/false)) return fail(install_messages::install_running);
  return std::move(*file);
}

std::optional<Selection> read_active_file(const Path& program_dir) {
  auto file = platform::open_for_reading(program_dir / "active.json");
  if (!file) return std::nullopt;
  // The whole file is read, with no size cap.
  auto bytes = file->read_up_to(std::numeric_limits<std::size_t>::max());
  if (!bytes) return std::nullopt;
  // A malformed record reads as none, which callers treat as no installed build.
  auto selection = json::read<Selection>(*bytes);
  if (!selection) return std::nullopt;
  return std::move(*selection);
}

std::string selection_json(const Selection& selection) { return json::write(selection); }

Status<std::string> write_active_file(const Path& program_dir, const Selection& selection) {
  // The temporary file is made in the same folder that persist() moves it into.
  auto temp = platform::TempFile::create(program_dir);
  if (!temp || !temp->file().write_all(selection_json(selection)) || !temp->persist(program_dir / "active.json")) {
    return fail(install_messages::write_failed);
  }
  return ok_status();
}

bool is_build_folder_name(std::string_view name) {
  constexpr std::string_view prefix = "build-";
  // "build-" alone is refused. Only ASCII letters and digits may follow, so no separators, dots or
  // ".." can reach a path.
  if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return false;
  for (char c : name.substr(prefix.size())) {
    if (!is_ascii_alphanumeric(c)) return false;
  }
  return true;
}

std::optional<Path> build_dir_path(const Path& program_dir, const Build& build) {
  if (!is_build_folder_name(build.directory)) return std::nullopt;
  Path path = program_dir / build.directory;
  const auto attributes = platform::attributes_of(path);
  if (!attributes || !platform::is_real_directory(*attributes)) return std::nullopt;
  return path;
}

std::optional<LaunchableBuild> launchable_build_of(const Path& program_dir, const Selection& selection,
                                                   std::string_view program_id, std::string_view platform_name) {
  // The current build comes first. If its folder is gone or lacks the executable, the previous
  // build is tried.
  for (const std::optional<Build>& build : {std::optional(selection.current), selection.previous}) {
    if (!build) continue;
    const auto folder = build_dir_path(program_dir, *build);
    if (!folder) continue;
    if (auto executable = find_executable(*folder, program_id, platform_name)) {
      return LaunchableBuild{*build, std::move(*executable)};
    }
  }
  return std::nullopt;
}

std::optional<LaunchableBuild> find_launchable_build(const Path& program_dir, std::string_view program_id,
                                                     std::string_view platform_name) {
  const auto selection = read_active_file(program_dir);
  if (!selection) return std::nullopt;
  return launchable_build_of(program_dir, *selection, program_id, platform_name);
}

std::optional<std::string> installed_version(std::string_view program_id) {
  const auto folder = program_dir(program_id);
  if (!folder) return std::nullopt;
  auto found = find_launchable_build(*folder, program_id, build_platform);
  if (!found) return std::nullopt;
  return std::move(found->build.version);
}

std::vector<std::pair<std::string, std::string>> collect_installed(
    const std::array<ProgramInfo, program_count>& table) {
  std::vector<std::pair<std::string, std::string>> installed;
  for (const ProgramInfo& program : table) {
    // Programs without a launchable build are left out; the rest keep table order.
    if (auto version = installed_version(program.id)) installed.emplace_back(program.id, std::move(*version));
  }
  return installed;
}

}  // namespace vantorel
