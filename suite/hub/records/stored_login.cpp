#include "records/stored_login.h"

#include <utility>

#include "assets/settings.h"
#include "records/credentials.h"

namespace vantorel {
namespace {

using platform::Path;

constexpr std::string_view session_file_name = "session.json";
constexpr std::string_view lock_file_name = ".account-v2.lock";
constexpr std::size_t token_body_length = 43;

class SessionErrorCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "vantorel.session"; }
  std::string message(int value) const override {
    switch (static_cast<SessionError>(value)) {
      case SessionError::expected_private_dir:
        return "Expected a private session directory";
      case SessionError::expected_session_dir:
        return "Expected a session directory";
      case SessionError::missing_profile_parent:
        return "Missing profile parent";
    }
    return "Unknown session error";
  }
};

// The profile folder that holds the lock file: the session folder's parent.
Result<Path, std::error_code> profile_of(const Path& session_folder) {
  Path parent = session_folder.parent_path();
  if (parent.empty() || parent == session_folder) return fail(make_error_code(SessionError::missing_profile_parent));
  return parent;
}

// A stored token back in its plain form: a protected one is turned back, a plain
// one of the service's form is taken as it is; anything else is lost.
std::optional<std::string> recover_token(std::string_view stored) {
  if (platform::looks_protected(stored)) return platform::unprotect_secret(stored);
  if (has_service_token_form(stored)) return std::string(stored);
  return std::nullopt;
}

// Runs one store or forget on the session folder while holding the profile lock;
// the lock is released when the handle goes out of scope, in every case.
template <class Step>
Status<std::error_code> under_profile_lock(Step&& step) {
  const auto folder = session_dir();
  if (!folder) return fail(std::make_error_code(std::errc::no_such_file_or_directory));
  auto profile = profile_of(*folder);
  if (!profile) return fail(profile.error());
  auto lock = lock_profile(*profile);
  if (!lock) return fail(lock.error());
  return step(*folder);
}

Status<std::error_code> forget_in(const Path& folder, std::string_view token) {
  if (auto ensured = ensure_private_dir(folder); !ensured) return ensured;
  const auto stored = read_session_file(folder);
  // Nothing readable, or a newer login of another hub: nothing of ours to delete.
  if (!stored || stored->token != token) return ok_status();
  const auto attributes = platform::attributes_of(folder);
  if (!attributes) {
    if (attributes.error() == std::errc::no_such_file_or_directory) return ok_status();
    return fail(attributes.error());
  }
  if (!platform::is_real_directory(*attributes)) return fail(make_error_code(SessionError::expected_session_dir));
  auto removed = platform::remove_file(folder / session_file_name);
  if (!removed && removed.error() != std::errc::no_such_file_or_directory) return removed;
  return ok_status();
}

}  // namespace

std::error_code make_error_code(SessionError e) {
  static const SessionErrorCategory category;
  return {static_cast<int>(e), category};
}

bool has_service_token_form(std::string_view token) {
  const std::string_view prefix = settings::token_prefix;
  if (token.size() != prefix.size() + token_body_length || !token.starts_with(prefix)) return false;
  return !has_invalid_token_char(token.substr(prefix.size()));
}

std::optional<Path> session_dir() {
  const auto root = platform::local_app_data_variable();
  if (!root || !platform::is_native_absolute(*root)) return std::nullopt;
  return Path(*root) / "Vantorel" / "account-v2";
}

Status<std::error_code> ensure_private_dir(const Path& folder) {
  if (auto made = platform::create_directories(folder); !made) return fail(made.error());
  auto attributes = platform::attributes_of(folder);
  if (!attributes) return fail(attributes.error());
  if (!platform::is_real_directory(*attributes)) return fail(make_error_code(SessionError::expected_private_dir));
  return ok_status();
}

Result<platform::File, std::error_code> lock_profile(const Path& profile_folder) {
  if (auto ensured = ensure_private_dir(profile_folder); !ensured) return fail(ensured.error());
  auto file = platform::open_lock_file(profile_folder / lock_file_name);
  if (!file) return fail(file.error());
  // Dropping the handle on failure closes the file.
  if (auto locked = platform::lock_exclusive(*file, /*wait=*/true); !locked) return fail(locked.error());
  return std::move(file).value();
}

std::optional<Saved> read_session_file(const Path& folder) {
  const auto folder_attributes = platform::attributes_of(folder);
  if (!folder_attributes || !platform::is_real_directory(*folder_attributes)) return std::nullopt;
  // Opening refuses a link, a folder and anything else that is not a plain file.
  auto file = platform::open_for_reading(folder / session_file_name);
  if (!file) return std::nullopt;
  const auto opened = file->attributes();
  if (!opened || opened->size > session_file_limit) return std::nullopt;
  // One byte more than the limit tells a file that grew after the size check.
  const auto bytes = file->read_up_to(session_file_limit + 1);
  if (!bytes || bytes->size() > session_file_limit) return std::nullopt;
  auto saved = json::read<Saved>(*bytes);
  if (!saved) return std::nullopt;
  auto token = recover_token(saved->token);
  if (!token) return std::nullopt;
  saved->token = std::move(*token);
  return std::move(saved).value();
}

std::optional<Saved> load_session() {
  const auto folder = session_dir();
  if (!folder) return std::nullopt;
  const auto attributes = platform::attributes_of(*folder);
  if (attributes) return read_session_file(*folder);
  // The older place counts only until the session folder has come into being.
  if (attributes.error() == std::errc::no_such_file_or_directory) {
    return read_session_file(folder->parent_path() / "hub" / "account-v2");
  }
  return std::nullopt;
}

std::optional<Saved> load_session_primary() {
  const auto folder = session_dir();
  if (!folder) return std::nullopt;
  return read_session_file(*folder);
}

std::string session_file_text(const Saved& stored) { return json::write(stored); }

Status<std::error_code> write_session_file(const Path& folder, const Saved& saved) {
  if (auto ensured = ensure_private_dir(folder); !ensured) return fail(ensured.error());
  auto protected_token = platform::protect_secret(saved.token);
  if (!protected_token) return fail(std::make_error_code(std::errc::operation_not_permitted));
  Saved stored = saved;
  stored.token = std::move(*protected_token);
  const std::string text = session_file_text(stored);

  auto temp = platform::TempFile::create(folder);
  if (!temp) return fail(temp.error());
  // On any failure the temporary file is removed when `temp` goes away and
  // "session.json" keeps its old content.
  if (auto written = temp->file().write_all(text); !written) return fail(written.error());
  if (auto moved = temp->persist(folder / session_file_name); !moved) return fail(moved.error());
  return ok_status();
}

bool save_session(const Saved& saved) {
  return under_profile_lock([&](const Path& folder) { return write_session_file(folder, saved); }).ok();
}

bool forget_session(std::string_view token) {
  return under_profile_lock([&](const Path& folder) { return forget_in(folder, token); }).ok();
}

}  // namespace vantorel
