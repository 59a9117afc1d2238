/*
 * Drives BodyInstaller from an HTTP transfer. The folder, package and service are checked before
 * any request. on_headers accepts only status 200 with a matching length, and only then calls
 * begin(); on_body hands each piece to take(). Either callback can refuse by recording a message
 * and returning false. After the transfer, the first refusal wins, then a missing answer, then an
 * incomplete one, and only a whole body reaches finish().
 */
#include "install/download.h"

#include "api/client.h"
#include "install/body_installer.h"
#include "install/folders.h"
#include "install/messages.h"
#include "records/stored_login.h"

namespace vantorel {

Status<std::string> download_and_install(const Package& package, HttpAgent& agent, std::string_view base,
                                         std::string_view token, const std::shared_ptr<InstallProgress>& progress) {
  auto folder = program_dir(package.product);
  if (!folder) return fail(folder.error());
  if (auto sound = check_package(package); !sound) return sound;
  // Only the built-in service address and a token of the service's form are used.
  if (base != ClientSettings::builtin().expected_base || !has_service_token_form(token)) {
    return fail(install_messages::bad_service);
  }

  detail::BodyInstaller installer(*folder, package, *progress);
  // The first refusal of the transfer, decided inside the callbacks.
  std::optional<std::string> refusal;

  HttpRequest request;
  // The base's last character is dropped, since package.url, as check_package requires, begins
  // with "/".
  request.url = std::string(base.substr(0, base.size() - 1)) + package.url;
  request.headers = {"X-Vantorel-Client: launcher", "Authorization: Bearer " + std::string(token),
                     "Accept-Encoding: identity",
                     // Removes the Accept line the HTTP client would add by itself.
                     "Accept:"};
  request.on_headers = [&](long status, const std::vector<std::string>& lines) {
    switch (status) {
      case 200: break;
      case 401: refusal = install_messages::login_expired; return false;
      case 403: refusal = install_messages::no_subscription; return false;
      case 404: refusal = install_messages::build_unavailable; return false;
      default: refusal = install_messages::download_failed; return false;
    }
    if (content_length_mismatch(first_header(lines, "Content-Length"), package)) {
      refusal = install_messages::invalid_build;
      return false;
    }
    // The answer is accepted: only now is the lock taken.
    if (auto begun = installer.begin(); !begun) {
      refusal = begun.error();
      return false;
    }
    return true;
  };
  request.on_body = [&](std::string_view piece) {
    if (auto taken = installer.take(std::as_bytes(std::span(piece.data(), piece.size()))); !taken) {
      refusal = taken.error();
      return false;
    }
    return true;
  };

  const HttpOutcome outcome = agent.perform(request);
  // A refusal is checked first because a refused transfer also ends incomplete, and its specific
  // message beats the generic ones.
  if (refusal) return fail(*refusal);
  if (!outcome.headers_received) return fail(download_connect_error());
  if (!outcome.completed()) return fail(install_messages::download_interrupted);
  return installer.finish();
}

}  // namespace vantorel
