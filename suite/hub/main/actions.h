#pragma once
// Applying the one action a frame chose, and the state routines that the
// actions and the worker results share. UI thread only.
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "main/app_state.h"
#include "main/toolkit.h"

namespace vantorel {

// Applies one action. While an operation runs every action is dropped unapplied
// (and no repaint is asked for).
void handle_action(AppState& state, Toolkit& toolkit, UiAction action);

// Back to the signed-out form. The login field, the status line, the installed
// programs and a running operation are kept; the stored login is not touched.
void show_sign_in(AppState& state);

// Opens the order dialog with a fresh request id; a dialog already open is replaced.
void open_order_dialog(AppState& state, Toolkit& toolkit, std::variant<Product, Quote> target);

// Rebuilds the installed-programs map from the program folders on disk.
void refresh_installed(AppState& state);

// One program's installed version, paired with a copy of its id; none when it
// is not installed.
std::optional<std::pair<std::string, std::string>> probe_installed(std::string_view program_id);

// A copy of the signed-in credentials for a job.
Saved clone_credentials(const AccountState& account_state);

// A field-by-field copy of a product.
Product clone_product(const Product& product);

// Removes every program that has a pending order on the account; the others keep their order.
void drop_pending_from_selection(std::set<std::string>& selection, const Account& account);

// Empties the custom set.
void clear_selection(std::set<std::string>& selection);

// The login as the jobs get it: blanks (Unicode White_Space) cut from both
// ends and ASCII letters lowered; other characters are left as typed.
std::string normalise_login(std::string_view typed);

// The texts of this module that tests and screens compare.
inline constexpr std::string_view account_page_failure_prefix = "Откройте в браузере ";

}  // namespace vantorel
