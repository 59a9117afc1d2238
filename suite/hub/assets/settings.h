#pragma once
// Settings of the build. Their values come from the build configuration (one
// generated source file); nothing here is a user setting.
#include <string_view>

namespace vantorel::settings {

// The service origin: "https://" and a host, no port, no path, no final "/".
extern const std::string_view service_origin;
// The client configuration record handed to the service client: {"origin":"..."} and a line feed.
extern const std::string_view client_config_json;
// The only trust anchor for the service, in PEM form.
extern const std::string_view root_certificate_pem;
// The three-character version prefix of the service's tokens.
extern const std::string_view token_prefix;
// Reverse-domain application id (window identity, UI memory file name).
extern const std::string_view application_id;
// The account page: the origin followed by "/account/".
extern const std::string_view account_page;
// True only in the local configuration, whose service runs on a loopback port
// (the client may then map the origin to that port; a production build never does).
extern const bool local_service;

}  // namespace vantorel::settings
