#pragma once
// The stored login: the credentials of the last sign-in, kept in
// "<LOCALAPPDATA>/Vantorel/account-v2/session.json" so that the hub can sign in
// again after a restart. Writers (store, forget) hold an exclusive lock on
// "<LOCALAPPDATA>/Vantorel/.account-v2.lock"; readers take no lock and rely on
// the file being replaced in one atomic step. An older copy in
// "<LOCALAPPDATA>/Vantorel/hub/account-v2" is still read, never written.
//
// The token is kept protected by the platform's per-user data protection; a
// plain token of the service's own form is still accepted when read.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/platform.h"
#include "platform/result.h"
#include "records/json.h"

namespace vantorel {

// Also the form in which signed-in credentials travel to the worker jobs.
struct Saved {
  std::string login;
  std::string token;   // in memory always the plain token; protected only on disk
  std::string origin;  // the base address ("https://host/") of the client that signed in
  std::int64_t expires_at = 0;

  friend bool operator==(const Saved&, const Saved&) = default;
};

constexpr auto json_schema(json::Tag<Saved>) {
  return json::record<Saved>("struct Saved", json::field("login", &Saved::login),
                             json::field("token", &Saved::token), json::field("origin", &Saved::origin),
                             json::field("expires_at", &Saved::expires_at));
}

// Whether a token has the service's form: the three-character version prefix of
// the build followed by exactly 43 characters of A-Z, a-z, 0-9, "-" and "_".
bool has_service_token_form(std::string_view token);

// The largest "session.json" that is read.
inline constexpr std::size_t session_file_limit = 8192;

// Errors of this module that are not the system's own. They travel inside
// failures and are never shown: callers give their own messages.
enum class SessionError {
  expected_private_dir = 1,  // "Expected a private session directory"
  expected_session_dir,      // "Expected a session directory"
  missing_profile_parent,    // "Missing profile parent"
};
std::error_code make_error_code(SessionError e);

// The session folder "<LOCALAPPDATA>/Vantorel/account-v2", or none when
// LOCALAPPDATA is unset, empty or not an absolute path. The profile folder is
// its parent. Nothing is created.
std::optional<platform::Path> session_dir();

// Creates the folder with its parents and checks that it is a real directory
// (not a link).
Status<std::error_code> ensure_private_dir(const platform::Path& folder);

// Opens ".account-v2.lock" in the profile folder and waits, without a time
// limit, until this handle holds its exclusive lock. Closing the handle
// releases it; the file is never written to or deleted.
Result<platform::File, std::error_code> lock_profile(const platform::Path& profile_folder);

// The login stored in that folder's "session.json", or none: the folder or the
// file missing, a link in either place, a file above the size limit, content
// that does not read as a Saved, or a token that cannot be recovered.
std::optional<Saved> read_session_file(const platform::Path& folder);

// The stored login: from the session folder, or from the legacy folder while
// the session folder does not exist.
std::optional<Saved> load_session();
// The stored login from the session folder alone.
std::optional<Saved> load_session_primary();

// Writes "session.json" in the folder (created when missing) by replacing it
// atomically with a flushed temporary file; the token is written protected.
Status<std::error_code> write_session_file(const platform::Path& folder, const Saved& saved);

// The compact file form of a login whose token is already in its stored form.
std::string session_file_text(const Saved& stored);

// Stores the login under the profile lock; true when it was stored.
bool save_session(const Saved& saved);

// Deletes the stored login under the profile lock, but only while it still holds
// this token: a login stored meanwhile by another hub stays. True when nothing
// is left to delete for that token.
bool forget_session(std::string_view token);

}  // namespace vantorel

template <>
struct std::is_error_code_enum<vantorel::SessionError> : std::true_type {};
