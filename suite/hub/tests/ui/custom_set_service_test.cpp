// The set's order dialog against the local test service: conflicts, failures
// and a slow answer, in headless frames with real workers and the real client.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/messages.h"
#include "main/actions.h"
#include "main/app.h"
#include "main/frame.h"
#include "records/pricing.h"
#include "temp_folder.h"
#include "test_service.h"
#include "ui/selection/frame.h"
#include "ui/selection/custom_set_page.h"
#include "service_screen.h"
#include "ui_harness.h"

namespace vantorel::testing {
namespace {

using ui::Role;

// Used both to create the account in SetUp and to sign in with.
constexpr const char* password = "correct horse battery";

// Each test starts signed in on a freshly reset test service with live prices. The helpers read
// back the order requests it recorded.
class OrderDialogService : public ServiceScreen {
 protected:
  // The service must be reset and given the account before auth is submitted. The asserts end the
  // test at once if sign-in failed, printing the status text.
  void SetUp() override {
    service.reset();
    service.add_account("mira", password);
    app = initial_app_state({});
    app.login = "mira";
    app.password = password;
    handle_action(app, ui_.toolkit(), action::SubmitAuth{});
    ASSERT_TRUE(run_until_idle());
    ASSERT_TRUE(app.account_state) << app.status_text;
    ASSERT_TRUE(app.account_state->prices_live);
  }

  // Filters by path only, keeping the order the service recorded them in.
  std::vector<RecordedRequest> orders() const {
    std::vector<RecordedRequest> found;
    for (auto& r : service.requests())
      if (r.path == "/v2/orders") found.push_back(r);
    return found;
  }
  // 14 is the length of the quoted key prefix, so the next 32 characters are taken as the id.
  // Returns an empty string when the key is absent.
  static std::string request_id(const RecordedRequest& r) {
    const auto at = r.body.find("\"request_id\":\"");
    return at == std::string::npos ? "" : r.body.substr(at + 14, 32);
  }
};

// Each case scripts one failing reply for the next order post. The dialog must stay open with the
// mapped message and the edit button, and a resend must carry the same 32-character request id and
// then succeed.
TEST_F(OrderDialogService, RefusedOrFailedOrdersKeepTheDialogAndItsRequestId) {
  struct Case {
    const char* what;
    std::string script;
    std::string_view message;
  };
  // Known 409 codes get their own messages and an unknown code gets the generic conflict. A 503
  // maps to service unavailable, and a 500 without JSON maps to the connection message.
  const std::vector<Case> cases = {
      {"pending elsewhere", R"({"method":"POST","path":"/v2/orders","status":409,"json":{"error":"order_already_pending"}})",
       messages::order_already_pending},
      {"price changed", R"({"method":"POST","path":"/v2/orders","status":409,"json":{"error":"price_changed"}})",
       messages::order_price_changed},
      {"unknown conflict", R"({"method":"POST","path":"/v2/orders","status":409,"json":{"error":"other"}})",
       messages::order_conflict},
      {"server error", R"({"method":"POST","path":"/v2/orders","status":503,"json":{}})",
       messages::service_unavailable},
      {"server error without text", R"({"method":"POST","path":"/v2/orders","status":500,"body":"oops"})",
       messages::connection},
  };
  const ProgramSelection set{"paint", "sound", "vector"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Dropping the recorded requests lets each case count exactly its own two posts.
    service.control("DELETE", "/requests");
    app.status_text.clear();
    handle_action(app, ui_.toolkit(), action::OrderSelection{*quote_selection(app.account_state->catalog, set)});
    ui_.frame(frame());
    service.script(c.script);
    ui_.click(frame(), Role::button, "Отправить заявку");
    ASSERT_TRUE(run_until_idle());
    ASSERT_TRUE(app.order_dialog) << "the dialog stays open";
    EXPECT_TRUE(ui_.has(Role::live_region_assertive, c.message)) << app.status_text;
    EXPECT_TRUE(ui_.has(Role::button, "Изменить набор"));

    // Sending again repeats the same request, which the service now takes.
    ui_.click(frame(), Role::button, "Отправить заявку");
    ASSERT_TRUE(run_until_idle());
    EXPECT_FALSE(app.order_dialog) << app.status_text;
    const auto sent = orders();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(request_id(sent[0]), request_id(sent[1]));
    EXPECT_EQ(request_id(sent[0]).size(), 32u);

    // Cancel the order on the service so the next case can order the same set.
    service.control("POST", "/accounts", R"({"login":"mira","orders":[]})");
    // Local orders are cleared to match the service, and the set is restored because a successful
    // order empties the selection.
    app.account_state->account.orders.clear();
    app.selection = set;
  }
}

// The reply stalls 1.5 s before its status, so the clicks and Escape below land while the
// operation runs. Only one order may be recorded.
TEST_F(OrderDialogService, SlowAnswerSendsOneOrderAndTheTilesShowItPending) {
  app.selection = {"paint", "sound", "vector"};
  handle_action(app, ui_.toolkit(), action::OrderSelection{*quote_selection(app.account_state->catalog, app.selection)});
  ui_.frame(frame());
  service.script(R"({"method":"POST","path":"/v2/orders","passthrough":true,"stall_before_status":1.5})");
  ui_.click(frame(), Role::button, "Отправить заявку");
  ASSERT_TRUE(app.operation);
  // While it runs the card stays, shows the busy state and ignores its buttons.
  ui_.click(frame(), Role::button, "Отправить заявку");
  ui_.press_key(frame(), ImGuiKey_Escape);
  EXPECT_TRUE(app.order_dialog);
  EXPECT_FALSE(ui_.semantics().all(Role::busy_indicator).empty());
  ASSERT_TRUE(run_until_idle());
  EXPECT_FALSE(app.order_dialog) << app.status_text;
  EXPECT_EQ(orders().size(), 1u);
  EXPECT_TRUE(app.selection.empty()) << "ordered programs leave the set";

  // The page shows the three programs as pending.
  ui_.frame([this] {
    ActionSlot slot;
    const ui::Area root = ui::begin_root_area(ui_.toolkit());
    ui::draw_custom_set_page(root, app, slot);
    ui::end_root_area();
  });
  for (const Product& p : app.account_state->catalog.products) {
    const bool ordered = p.id == "paint" || p.id == "sound" || p.id == "vector";
    const std::string second = ordered ? "Заявка отправлена" : ui::format_price(p.price);
    // A tile's check-box label is its name and then either the pending text or its price.
    EXPECT_TRUE(ui_.has(Role::check_box, p.name + ", " + second)) << p.id;
  }
}

}  // namespace
}  // namespace vantorel::testing
