/*
 * Starts an installed program from its build folders. launch_build resolves a build's folder and
 * executable and starts it detached. launch_program keeps the install lock while it reads the
 * active selection, tries the current build, then the previous one, and rewrites the selection
 * when it falls back.
 */
#include "install/launch.h"

#include "install/archive.h"
#include "install/messages.h"

namespace vantorel {

Status<std::string> launch_build(const LaunchContext& context, const Build& build) {
  const auto folder = build_dir_path(context.program_dir, build);
  // A missing build folder and a missing executable both map to the reinstall message.
  if (!folder) return fail(install_messages::reinstall);
  const auto executable = find_executable(*folder, context.program_id, context.platform_name);
  if (!executable) return fail(install_messages::reinstall);
  if (!platform::start_detached(*executable)) return fail(install_messages::start_failed);
  return ok_status();
}

Status<std::string> launch_program(std::string_view program_id) {
  auto folder = program_dir(program_id);
  if (!folder) return fail(folder.error());
  // The lock stays in scope until return, so the selection is read and rewritten under it.
  const auto lock = acquire_install_lock(*folder);
  if (!lock) return fail(lock.error());
  const auto selection = read_active_file(*folder);
  if (!selection) return fail(install_messages::reinstall);

  const LaunchContext context{*folder, std::string(program_id), std::string(build_platform)};
  auto current = launch_build(context, selection->current);
  if (current) return current;
  // With no previous build, the current build's own failure is what the caller sees.
  if (!selection->previous) return current;
  auto previous = launch_build(context, *selection->previous);
  // When both builds fail, the previous build's error is returned, not the current one's.
  if (!previous) return previous;
  // The next launch goes straight to the build that ran.
  auto swapped = write_active_file(*folder, Selection{*selection->previous, selection->current});
  // A failed rewrite returns the write error, even though the previous build is already running.
  if (!swapped) return swapped;
  return fail(install_messages::fell_back);
}

}  // namespace vantorel
