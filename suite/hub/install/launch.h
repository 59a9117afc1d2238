#pragma once
// Starting an installed program, falling back to its previous build when the
// current one cannot be started.
#include <string>
#include <string_view>

#include "install/folders.h"
#include "platform/platform.h"
#include "platform/result.h"

namespace vantorel {

struct LaunchContext {
  platform::Path program_dir;
  std::string program_id;
  std::string platform_name;
};

// Starts one build's executable from its own folder, with no arguments, and
// does not wait for it.
Status<std::string> launch_build(const LaunchContext& context, const Build& build);

// Starts the current build under the program's install lock. When it cannot be
// started and a previous build can, the previous build is started and made the
// current one; the result is then the fall-back message, although a program
// was started.
Status<std::string> launch_program(std::string_view program_id);

}  // namespace vantorel
