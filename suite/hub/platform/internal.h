#pragma once
// Helpers shared by the Linux implementation of the platform layer; not part
// of its interface.
#include <sys/types.h>

#include <cerrno>
#include <optional>
#include <string>
#include <system_error>

#include "platform/platform.h"

namespace vantorel::platform::detail {

inline std::error_code errno_code(int err = errno) { return {err, std::generic_category()}; }
inline Failure<std::error_code> errno_failure(int err = errno) { return fail(errno_code(err)); }
inline Failure<std::error_code> errc_failure(std::errc e) { return fail(std::make_error_code(e)); }

// open() that retries when a signal interrupts it (opening a FIFO or a slow file system).
int open_retrying(const char* path, int flags, mode_t mode = 0);

// Value of an environment variable, none when it is unset.
std::optional<std::string> env(const char* name);

// The user's home folder: $HOME when absolute, else the password database.
std::optional<Path> home_folder();

// Flushes a folder's entries to the disk, so a rename or a new entry in it survives a
// power cut. File systems that cannot sync a folder are taken as done.
Status<std::error_code> sync_folder(const Path& folder);

// The folder that holds an entry ("." for a bare name).
Path containing_folder(const Path& entry);

}  // namespace vantorel::platform::detail
