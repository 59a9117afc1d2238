#include "ui/kit.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "screen_fixture.h"
#include "assets/gui_assets.h"
#include "install/progress.h"
#include "main/channel.h"
#include "records/unicode.h"
#include "ui/focus.h"
#include "ui/imgui186/wide_chars.h"
#include "ui/pixels.h"
#include "ui/selection/status_box.h"
#include "ui_harness.h"

namespace vantorel::testing {
namespace {

using ui::Rect;
using ui::Role;

// Vertex colours of the last frame's draw lists, in draw order.
std::vector<ImU32> vertex_colours(const ImDrawData& data) {
  std::vector<ImU32> out;
  for (int l = 0; l < data.CmdListsCount; ++l) {
    for (const ImDrawVert& v : data.CmdLists[l]->VtxBuffer) out.push_back(v.col);
  }
  return out;
}

bool has_colour(const ImDrawData& data, ui::Colour c) {
  const auto colours = vertex_colours(data);
  return std::find(colours.begin(), colours.end(), c.packed()) != colours.end();
}

// A small form in the order of the sign-in screen, for keyboard tests.
struct Form {
  AppState state = signed_out_state();
  HarnessToolkit* toolkit = nullptr;
  bool submitted = false, created = false, forgot = false;
  std::optional<ui::Response> focus_login;

  void draw() {
    const ui::Area root = ui::begin_root_area(*toolkit);
    const auto login = ui::text_field(root, Rect::from_size(600, 134, 370, 42), "Логин", state.login, "");
    if (state.focus_request) {
      ui::give_keyboard_focus(login.id);
      state.focus_request = false;
    }
    ui::text_field(root, Rect::from_size(600, 211, 370, 42), "Пароль", state.password, "",
                   state.show_password ? ui::Echo::plain : ui::Echo::masked);
    ui::check_box(root, Rect::from_size(600, 260, 370, 28), "Показать пароль", state.show_password);
    submitted |= ui::filled_button(root, Rect::from_size(600, 300, 370, 44), "Войти", {ui::ACCENT, ui::WHITE}).clicked;
    created |= ui::link_button(root, Rect::from_size(600, 352, 200, 29), "Создать аккаунт").clicked;
    forgot |= ui::link_button(root, Rect::from_size(800, 352, 150, 29), "Забыли пароль?").clicked;
    ui::end_root_area();
  }
};

TEST(KitKeyboardTest, TabWalksTheFormInDrawingOrderAndEnterOrSpaceActivates) {
  UiHarness ui;
  Form form;
  form.toolkit = &ui.toolkit();
  const auto body = [&] { form.draw(); };
  ui.frame(body);
  ui.frame(body);
  ui.frame(body);
  EXPECT_EQ(ui.focused_label(), "Логин");
  std::vector<std::string> order;
  for (int i = 0; i < 6; ++i) {
    ui.press_key(body, ImGuiKey_Tab);
    ui.frame(body);
    order.push_back(ui.focused_label());
  }
  EXPECT_EQ(order, (std::vector<std::string>{"Пароль", "Показать пароль", "Войти", "Создать аккаунт",
                                             "Забыли пароль?", "Логин"}));

  // Shift+Tab goes back; typing reaches the field Tab landed on.
  ui.press_key(body, ImGuiKey_Tab, {.shift = true});
  ui.frame(body);
  EXPECT_EQ(ui.focused_label(), "Забыли пароль?");
  for (int i = 0; i < 4; ++i) ui.press_key(body, ImGuiKey_Tab, {.shift = true});
  ui.frame(body);
  EXPECT_EQ(ui.focused_label(), "Пароль");
  ui.type_text("секрет");
  ui.frame(body);
  EXPECT_EQ(form.state.password, "секрет");

  // Space ticks the focused check box; Enter and Space press the focused button and link.
  ui.press_key(body, ImGuiKey_Tab);
  ui.frame(body);
  ui.press_key(body, ImGuiKey_Space);
  EXPECT_TRUE(form.state.show_password);
  ui.press_key(body, ImGuiKey_Tab);
  ui.frame(body);
  ASSERT_EQ(ui.focused_label(), "Войти");
  EXPECT_FALSE(form.submitted);
  ui.press_key(body, ImGuiKey_Enter);
  EXPECT_TRUE(std::exchange(form.submitted, false));
  ui.press_key(body, ImGuiKey_Space);
  EXPECT_TRUE(form.submitted);
  ui.press_key(body, ImGuiKey_Tab);
  ui.press_key(body, ImGuiKey_Enter);
  EXPECT_TRUE(form.created);
  EXPECT_FALSE(form.forgot);
}

TEST(KitKeyboardTest, FocusRingShowsOnlyOnTheFocusedButtonAndAfterPointerUseTabStillWorks) {
  UiHarness ui;
  Form form;
  form.state.focus_request = false;
  form.toolkit = &ui.toolkit();
  const auto body = [&] { form.draw(); };
  const Rect button = Rect::from_size(600, 300, 370, 44);
  // A pointer click presses the button without a ring.
  ui.click(body, ImVec2(700, 320));
  EXPECT_TRUE(std::exchange(form.submitted, false));
  ui.move_pointer(ImVec2(5, 5));
  ui.frame(body);
  ui.frame(body);
  auto ring_drawn = [&] {
    // The ring's stroke lies outside the rect grown by 2.
    for (int l = 0; l < ImGui::GetDrawData()->CmdListsCount; ++l) {
      for (const ImDrawVert& v : ImGui::GetDrawData()->CmdLists[l]->VtxBuffer) {
        if (v.col == ui::ACCENT.packed() && v.pos.y < button.y0 - 2 && v.pos.y > button.y0 - 4.5f) return true;
      }
    }
    return false;
  };
  EXPECT_FALSE(ring_drawn());
  // Tab goes on from the clicked button to the next control, with the ring.
  ui.press_key(body, ImGuiKey_Tab);
  ui.frame(body);
  EXPECT_EQ(ui.focused_label(), "Создать аккаунт");
  ui.press_key(body, ImGuiKey_Tab, {.shift = true});
  ui.frame(body);
  EXPECT_EQ(ui.focused_label(), "Войти");
  EXPECT_TRUE(ring_drawn());
  EXPECT_TRUE(ui.node(Role::button, "Войти").focused);
}


// ---------------------------------------------------------------- filled_button

struct ButtonCase {
  ui::Colour fill;
  bool hovered;
  ui::Colour shown;
  std::optional<ui::Colour> outline;
};

TEST(KitButtonTest, HoverTintsTheFillAndOutlinesAsTheLookTableSays) {
  const ButtonCase cases[] = {
      {ui::ACCENT, true, ui::rgb(0x762742), ui::ACCENT},
      {ui::ACCENT, false, ui::ACCENT, std::nullopt},
      {ui::WHITE, true, ui::rgb(0xf3ecee), ui::ACCENT},
      {ui::WHITE, false, ui::WHITE, ui::BUTTON_BORDER},
      {ui::SECONDARY_FILL, true, ui::rgb(0xe5dce2), ui::ACCENT},
      {ui::SECONDARY_FILL, false, ui::SECONDARY_FILL, std::nullopt},
  };
  for (const ButtonCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.fill.packed() << (c.hovered ? " hovered" : ""));
    if (c.hovered) {
      EXPECT_EQ(ui::hover_fill(c.fill), c.shown);
    }
    UiHarness ui;
    const Rect rect = Rect::from_size(100, 100, 160, 40);
    // Only the fill, the outline and the caption: the caption is DARK_TEXT, on no other colour of the table.
    const auto body = [&] {
      const ui::Area root = ui::begin_root_area(ui.toolkit());
      ui::filled_button(root, rect, "Отмена", {c.fill, ui::DARK_TEXT});
      ui::end_root_area();
    };
    ui.move_pointer(c.hovered ? ImVec2(180, 120) : ImVec2(400, 400));
    ui.frame(body);
    const ImDrawData& data = ui.frame(body);
    EXPECT_TRUE(has_colour(data, c.shown));
    for (const ui::Colour outline : {ui::ACCENT, ui::BUTTON_BORDER}) {
      if (outline == c.shown) continue;  // an ACCENT fill hides whether an ACCENT outline is there
      EXPECT_EQ(has_colour(data, outline), c.outline == outline) << std::hex << outline.packed();
    }
    EXPECT_EQ(ui.node(Role::button, "Отмена").hovered, c.hovered);
  }
}

TEST(KitButtonTest, AWindowAboveTheButtonKeepsItUnhoveredAndUnclicked) {
  UiHarness ui;
  bool clicked = false;
  const Rect rect = Rect::from_size(100, 100, 160, 40);
  const auto body = [&] {
    const ui::Area root = ui::begin_root_area(ui.toolkit());
    clicked |= ui::filled_button(root, rect, "Войти", {ui::ACCENT, ui::WHITE}).clicked;
    ui::end_root_area();
    ImGui::SetNextWindowPos(ImVec2(150, 90));
    ImGui::SetNextWindowSize(ImVec2(200, 100));
    ImGui::Begin("cover", nullptr, ImGuiWindowFlags_NoDecoration);
    ImGui::End();
  };
  ui.click(body, ImVec2(180, 120));
  EXPECT_FALSE(clicked);
  EXPECT_FALSE(has_colour(*ImGui::GetDrawData(), ui::rgb(0x762742)));
  // Beside the window the button reacts.
  ui.click(body, ImVec2(120, 120));
  EXPECT_TRUE(clicked);
}

// ---------------------------------------------------------------- text_field

struct FieldBody {
  UiHarness& ui;
  std::string text;
  bool password = false;
  std::string key = "Логин";
  Rect rect = Rect::from_size(100, 100, 300, 42);
  ui::Response last;
  void operator()() {
    const ui::Area root = ui::begin_root_area(ui.toolkit());
    last = ui::text_field(root, rect, key, text, "Введите логин", password ? ui::Echo::masked : ui::Echo::plain);
    ui::end_root_area();
  }
};

TEST(KitFieldTest, FocusedOutlineShowsFromTheFrameAfterFocusInsideTheRect) {
  UiHarness ui;
  FieldBody field{ui, {}, false, "Логин", Rect::from_size(100, 100, 300, 42), {}};
  const auto body = [&] { field(); };
  ui.move_pointer(ImVec2(200, 120));
  ui.frame(body);
  ui.frame(body);
  EXPECT_TRUE(has_colour(*ImGui::GetDrawData(), ui::FIELD_BORDER));
  ui.toolkit().clear();
  ui.pointer_down();
  ui.frame(body);  // the field takes the keyboard during this frame
  EXPECT_TRUE(has_colour(*ImGui::GetDrawData(), ui::FIELD_BORDER));
  EXPECT_TRUE(field.last.gained_focus);
  // ... and asks for the frame that shows the outline.
  EXPECT_TRUE(ui.toolkit().earliest_repaint());
  ui.pointer_up();
  const ImDrawData& data = ui.frame(body);
  EXPECT_FALSE(has_colour(data, ui::FIELD_BORDER));
  EXPECT_TRUE(has_colour(data, ui::ACCENT));
  for (int l = 0; l < data.CmdListsCount; ++l) {
    for (const ImDrawVert& v : data.CmdLists[l]->VtxBuffer) {
      if (v.col != ui::ACCENT.packed()) continue;
      EXPECT_TRUE(field.rect.contains(v.pos.x, v.pos.y)) << v.pos.x << "," << v.pos.y;
    }
  }
  EXPECT_TRUE(ui.node(Role::text_field, "Логин").focused);
  // Escape gives the keyboard up: the frame says so once, the outline follows.
  ui.toolkit().clear();
  ui.press_key(body, ImGuiKey_Escape);
  EXPECT_TRUE(ui.toolkit().earliest_repaint());
  ui.frame(body);
  EXPECT_TRUE(has_colour(*ImGui::GetDrawData(), ui::FIELD_BORDER));
}

TEST(KitFieldTest, PastingOrTypingPastTheLimitKeepsTheFirst256CodePoints) {
  // Code points, not bytes: one- and two-byte letters in a plain field, and
  // emoji (four bytes, above U+FFFF) in a masked one.
  struct Case {
    const char* field;
    bool password;
    std::vector<std::string> cycle;  // 300 code points pasted, these in turn
    const char* typed;
  };
  const Case cases[] = {
      {"Логин", false, {"ё", "ж", "q"}, "ъ"},
      {"Пароль", true, {"😀"}, "🎉"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    UiHarness ui;
    FieldBody field{ui, {}, c.password, c.field, Rect::from_size(100, 100, 300, 42), {}};
    const auto body = [&] { field(); };
    std::string pasted;
    std::string first_256;
    for (std::size_t i = 0; i < 300; ++i) {
      pasted += c.cycle[i % c.cycle.size()];
      if (i < 256) first_256 += c.cycle[i % c.cycle.size()];
    }
    ui.focus_field(body, c.field);
    ui.paste(body, pasted);
    ui.frame(body);
    EXPECT_EQ(field.text, first_256);
    ui.type_text(c.typed);
    ui.frame(body);
    EXPECT_EQ(field.text, first_256);
  }
}

TEST(KitFieldTest, EnterGivesTheKeyboardUpInTheFrameItIsPressed) {
  UiHarness ui;
  FieldBody field{ui, {}, false, "Логин", Rect::from_size(100, 100, 300, 42), {}};
  bool enter_and_lost = false;
  const auto body = [&] {
    field();
    enter_and_lost |= field.last.lost_focus && ui::key_pressed(ui::Key::enter);
  };
  ui.type_into(body, "Логин", "anna");
  EXPECT_EQ(field.text, "anna");
  EXPECT_FALSE(enter_and_lost);
  ui.press_key(body, ImGuiKey_Enter);
  EXPECT_TRUE(enter_and_lost);
  EXPECT_EQ(field.text, "anna");
}

TEST(KitFieldTest, AMaskedFieldsNodeCarriesItsLabelButNeverItsText) {
  UiHarness ui;
  FieldBody field{ui, "тайна-123", true, "Пароль", Rect::from_size(100, 100, 300, 42), {}};
  ui.frame([&] { field(); });
  const ui::SemanticNode& node = ui.node(Role::text_field, "Пароль");
  EXPECT_TRUE(node.masked);
  EXPECT_TRUE(node.value.empty());
  field.password = false;
  ui.frame([&] { field(); });
  EXPECT_EQ(ui.node(Role::text_field, "Пароль").value, "тайна-123");
}

TEST(KitFieldTest, AChangedKeyIsAnotherFieldThatStartsWithoutFocus) {
  UiHarness ui;
  FieldBody field{ui, "", true, "Пароль", Rect::from_size(100, 100, 300, 42), {}};
  const auto body = [&] { field(); };
  ui.focus_field(body, "Пароль");
  EXPECT_TRUE(ui.node(Role::text_field, "Пароль").focused);
  const ImGuiID before = field.last.id;
  field.key = "Новый пароль";
  ui.frame(body);
  ui.frame(body);
  EXPECT_NE(field.last.id, before);
  EXPECT_FALSE(ui.node(Role::text_field, "Новый пароль").focused);
}

// ---------------------------------------------------------------- characters above U+FFFF

// The code points of a UTF-8 text (ill-formed bytes as U+FFFD).
std::u32string code_points(std::string_view utf8) {
  std::u32string out;
  while (!utf8.empty()) {
    char32_t c = 0xFFFD;
    const std::size_t length = unicode::utf8_sequence(utf8, &c);
    out += c;
    utf8.remove_prefix(std::max<std::size_t>(length, 1));
  }
  return out;
}

TEST(WideCharsTest, EveryCharacterHasItsOwnSlotInTheBasicPlaneAndComesBackAsItWas) {
  ui::imgui186::CharSlots slots;
  const std::vector<std::string> texts = {
      "plain ascii",
      "кириллица ёж",
      "pass😀word-123",
      "𝐀𝐁𝐂 𝑥𝑦",                    // mathematical letters
      "𠀀𠀁𪜀",                     // CJK extension B
      "\uE000\uF8FF\uF8FE",           // private use, the slots' own area
      "\uFDD0\uFFFD\uFFFF",           // the typing stand-in, the replacement character
      "😀\uF8FF🎉\uF8FE",              // a slot's code point typed after slots were given
      "bad \xF0\x9F\x98 bytes \xED\xA0\x80 \xC0\xAF end",  // ill-formed UTF-8
  };
  std::map<char32_t, char32_t> given;  // character -> its slot, over all texts
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const std::string held = slots.to_imgui(text);
    EXPECT_EQ(slots.from_imgui(held), text);
    EXPECT_EQ(slots.to_imgui(text), held);  // the same slots every time
    const std::u32string in = code_points(text), out = code_points(held);
    ASSERT_EQ(in.size(), out.size());  // one for one: the edit counts characters right
    for (std::size_t i = 0; i < in.size(); ++i) {
      const auto held_char = static_cast<unsigned>(out[i]);
      EXPECT_LE(held_char, 0xFFFFu);
      EXPECT_NE(held_char, static_cast<unsigned>(ui::imgui186::kTypedStandIn));
      if (!ui::imgui186::CharSlots::needs_slot(in[i])) {
        EXPECT_EQ(held_char, static_cast<unsigned>(in[i]));
        continue;
      }
      EXPECT_TRUE(held_char >= 0xE000 && held_char <= 0xF8FF) << std::hex << held_char;
      const auto [it, fresh] = given.emplace(in[i], out[i]);
      EXPECT_EQ(it->second, out[i]);
    }
  }
  std::set<char32_t> distinct;
  for (const auto& [c, slot] : given) distinct.insert(slot);
  EXPECT_EQ(distinct.size(), given.size());
  // Pieces of those texts cut anywhere, and stray bytes, come back as they were.
  std::mt19937 random(23);
  for (int n = 0; n < 2000; ++n) {
    std::string bytes;
    for (int i = 0, pieces = static_cast<int>(random() % 8); i < pieces; ++i) {
      const std::string& text = texts[random() % texts.size()];
      bytes += random() % 4 ? text.substr(random() % text.size(), random() % 6) : std::string(1, char(random()));
    }
    ASSERT_EQ(slots.from_imgui(slots.to_imgui(bytes)), bytes);
  }
}

TEST(WideCharsTest, ASlotUnusedSinceTheLastGivingBackIsFreedAndThenServesAnotherCharacter) {
  ui::imgui186::CharSlots slots(2);
  // Within one frame the slots can run out: a new character is then U+FFFD.
  EXPECT_EQ(slots.from_imgui(slots.to_imgui("😀🎉🚀")), "😀🎉\uFFFD");
  const char32_t smile = code_points(slots.to_imgui("😀"))[0];
  slots.give_back_unused();  // both were used: both stay
  EXPECT_EQ(slots.size(), 2u);

  struct Round {
    const char* used;           // given through to_imgui in this frame
    bool keep_smiles_slot;      // ImGui's edit still holds 😀's slot
    std::u32string held_after;  // what has a slot once the frame has ended
  };
  const Round rounds[] = {
      {"🎉", false, U"🎉"},          // 😀 was in no text: gone
      {"", true, U""},               // a freed slot that an edit holds is no one's
      {"🚀🎉", false, U"🚀🎉"},        // 🚀 takes the freed slot
      {"", false, U""},
      {"😀🚀⛵", false, U"😀🚀⛵"},     // free again for new ones; ⛵ needs none
  };
  for (const Round& r : rounds) {
    SCOPED_TRACE(r.used);
    EXPECT_EQ(slots.from_imgui(slots.to_imgui(r.used)), r.used);
    if (r.keep_smiles_slot) slots.keep(smile);
    slots.give_back_unused();
    std::size_t needing = 0;
    for (const char32_t c : r.held_after) {
      if (!ui::imgui186::CharSlots::needs_slot(c)) continue;
      EXPECT_TRUE(slots.holds(c)) << std::hex << static_cast<unsigned>(c);
      ++needing;
    }
    EXPECT_EQ(slots.size(), needing);
  }
  // Freed or never given, the slot nearest U+F8FF goes first.
  EXPECT_EQ(code_points(slots.to_imgui("😀"))[0], 0xF8FFu);
}

// Typed or pasted, plain or masked, into a field of its own.
TEST(KitFieldTest, CharactersAboveTheBasicPlaneAndPrivateUseOnesReachTheTextUnchanged) {
  enum class How { typed, pasted };
  struct Case {
    How how;
    bool masked;
    std::string text;
  };
  const Case cases[] = {
      {How::typed, true, "pass😀word-123"},
      {How::pasted, true, "pass😀word-123"},
      {How::typed, false, "𝐀𝐁𝐂 𠀀𠀁 😀🎉"},
      {How::pasted, false, "𝐀𝐁𝐂 𠀀𠀁 😀🎉"},
      {How::typed, false, "\uE000-\uF8FF"},  // ImGui drops private use typed
      {How::pasted, false, "\uE000-\uF8FF"},
      {How::typed, false, "a\uFDD0😀\uFDD0b"},  // the stand-in typed for real
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + (c.how == How::typed ? " typed" : " pasted") + (c.masked ? ", masked" : ""));
    UiHarness ui;
    FieldBody field{ui, {}, c.masked, "Пароль", Rect::from_size(100, 100, 300, 42), {}};
    const auto body = [&] { field(); };
    ui.focus_field(body, "Пароль");
    if (c.how == How::typed) {
      ui.type_text(c.text);
      ui.frame(body);
    } else {
      ui.paste(body, c.text);
    }
    EXPECT_EQ(field.text, c.text);
    if (!c.masked) {
      EXPECT_EQ(ui.node(Role::text_field, "Пароль").value, c.text);
    }
  }
}

TEST(KitFieldTest, AnEmojiIsOneCharacterForTheCursorBackspaceDeleteSelectionAndCopy) {
  UiHarness ui;
  FieldBody field{ui, {}, false, "Логин", Rect::from_size(100, 100, 300, 42), {}};
  const auto body = [&] { field(); };
  ui.type_into(body, "Логин", "a😀🎉b");
  ASSERT_EQ(field.text, "a😀🎉b");
  ui.press_key(body, ImGuiKey_LeftArrow);  // a😀🎉|b
  ui.press_key(body, ImGuiKey_Backspace);
  EXPECT_EQ(field.text, "a😀b");
  ui.press_key(body, ImGuiKey_LeftArrow);  // a|😀b
  ui.press_key(body, ImGuiKey_Delete);
  EXPECT_EQ(field.text, "ab");
  ui.type_text("𝐀😀");
  ui.frame(body);
  EXPECT_EQ(field.text, "a𝐀😀b");
  // The two characters left of the cursor, copied out as they are.
  ui.press_key(body, ImGuiKey_LeftArrow, {.shift = true});
  ui.press_key(body, ImGuiKey_LeftArrow, {.shift = true});
  ui.press_key(body, ImGuiKey_C, {.ctrl = true});
  EXPECT_EQ(ui.clipboard(), "𝐀😀");
  // Cut all, and pasted back whole.
  ui.press_key(body, ImGuiKey_A, {.ctrl = true});
  ui.press_key(body, ImGuiKey_X, {.ctrl = true});
  EXPECT_EQ(ui.clipboard(), "a𝐀😀b");
  EXPECT_EQ(field.text, "");
  ui.press_key(body, ImGuiKey_V, {.ctrl = true});
  EXPECT_EQ(field.text, "a𝐀😀b");
}

TEST(KitFieldTest, AnEmojiTypedWhileAFocusRequestIsPendingReachesTheField) {
  UiHarness ui;
  Form form;
  form.toolkit = &ui.toolkit();
  const auto body = [&] { form.draw(); };
  ui.type_text("😀\uE000ж");  // before the first frame, which asks the login field to take the keyboard
  ui.frame(body);
  ui.frame(body);
  ui.frame(body);
  EXPECT_EQ(form.state.login, "😀\uE000ж");
}

// A field of its own whose frames also note the most slots its context held.
struct SlotWatch {
  FieldBody field;
  std::size_t most_slots = 0;
  void operator()() {
    field();
    most_slots = std::max(most_slots, ui::imgui186::context_slots().size());
  }
};

void clear_field(UiHarness& ui, const std::function<void()>& body) {
  ui.press_key(body, ImGuiKey_A, {.ctrl = true});
  ui.press_key(body, ImGuiKey_Backspace);
}

// Another program may put any bytes on the clipboard. Each byte that starts
// no well-formed character is pasted as U+FFFD, and nothing after a sequence
// cut short is lost or read past the text's end (the paste before each one
// leaves bytes of its own behind the shorter text).
TEST(KitFieldTest, IllFormedBytesOnTheClipboardPasteAsReplacementCharacters) {
  struct Case {
    std::string clipboard;
    std::string pasted;
  };
  const Case cases[] = {
      {"ab\xF0", "ab\uFFFD"},
      {"x\xF0" "a", "x\uFFFDa"},
      {"x\xE2\x82y", "x\uFFFD\uFFFDy"},
      {"\xC0\xAF/", "\uFFFD\uFFFD/"},  // an overlong slash
      {"\xED\xA0\x80!", "\uFFFD\uFFFD\uFFFD!"},  // a surrogate
      {"\x80\xBFok\xF4\x90\x80\x80", "\uFFFD\uFFFDok\uFFFD\uFFFD\uFFFD\uFFFD"},  // stray, above U+10FFFF
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.clipboard));
    UiHarness ui;
    FieldBody field{ui, {}, false, "Логин", Rect::from_size(100, 100, 300, 42), {}};
    const auto body = [&] { field(); };
    ui.focus_field(body, "Логин");
    ui.paste(body, "0123456789abcdefghijklmnopqrstuvwxyz");
    clear_field(ui, body);
    ui.paste(body, c.clipboard);
    EXPECT_EQ(field.text, c.pasted);
  }
}

// A page of 7,000 rare characters pasted at once, then cleared: the field
// keeps 256 of them, only those take slots (nor does typing into the full
// field take any), and a password typed or pasted afterwards keeps its emoji.
TEST(KitFieldTest, AHugePasteTakesSlotsOnlyForWhatTheFieldKeepsAndLeavesSlotsForEveryLaterCharacter) {
  struct Case {
    bool masked;
    bool typed;
  };
  const std::string page = distinct_wide_chars(7000);
  const std::string kept = distinct_wide_chars(ui::kFieldMaxChars);
  const std::string password = "pass🦊word🌵-123";  // emoji no other test has shown
  for (const Case c : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
    SCOPED_TRACE(std::string(c.masked ? "masked, " : "plain, ") + (c.typed ? "typed" : "pasted"));
    UiHarness ui;
    SlotWatch watch{{ui, {}, c.masked, "Пароль", Rect::from_size(100, 100, 300, 42), {}}};
    const auto body = [&] { watch(); };
    ui.focus_field(body, "Пароль");
    ui.paste(body, page);
    EXPECT_EQ(watch.field.text, kept);
    // Typed into the full field, more new characters are refused before they take slots.
    ui.type_text(distinct_wide_chars(300, 0x21000));
    ui.frame(body);
    EXPECT_EQ(watch.field.text, kept);
    EXPECT_EQ(watch.most_slots, static_cast<std::size_t>(ui::kFieldMaxChars));
    clear_field(ui, body);
    ASSERT_EQ(watch.field.text, "");
    if (c.typed) {
      ui.type_text(password);
      ui.frame(body);
    } else {
      ui.paste(body, password);
    }
    EXPECT_EQ(watch.field.text, password);
  }
}

// Many rounds of new rare characters pasted and cleared, far more in all
// than there are slots: every round keeps its text whole.
TEST(KitFieldTest, ALongSessionOfNewCharactersNeverRunsOutOfSlots) {
  UiHarness ui;
  FieldBody field{ui, {}, false, "Логин", Rect::from_size(100, 100, 300, 42), {}};
  const auto body = [&] { field(); };
  ui.focus_field(body, "Логин");
  constexpr int kRounds = 30;  // 30 x 256 = 7,680 distinct characters
  for (int round = 0; round < kRounds; ++round) {
    const std::string text = distinct_wide_chars(ui::kFieldMaxChars, 0x20000 + round * ui::kFieldMaxChars);
    ui.paste(body, text);
    // A failure would print a megabyte of text: say only where it went wrong.
    ASSERT_TRUE(field.text == text) << "round " << round << (field.text.find("\uFFFD") != std::string::npos ? ", U+FFFD in it" : "");
    clear_field(ui, body);
  }
  ui.type_text("🦊");
  ui.frame(body);
  EXPECT_EQ(field.text, "🦊");
}

// A password leaves the field by any road, and some frames pass: no slot
// stands for its characters any more, and Ctrl+Z does not bring it back.
TEST(KitFieldTest, AClearedPasswordLeavesNoSlotBehind) {
  enum class Road { cleared_in_the_field, taken_after_enter, field_gone };
  struct Case {
    const char* name;
    Road road;
  };
  const Case cases[] = {
      {"cleared in the field", Road::cleared_in_the_field},
      {"taken after Enter", Road::taken_after_enter},
      {"field no longer drawn", Road::field_gone},
  };
  const std::string password = "pass😀word🎉-123";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UiHarness ui;
    FieldBody field{ui, {}, true, "Пароль", Rect::from_size(100, 100, 300, 42), {}};
    bool drawn = true;
    const auto body = [&] {
      if (drawn) field();
      if (c.road == Road::taken_after_enter && field.last.lost_focus) field.text.clear();
    };
    ui.type_into(body, "Пароль", password);
    ASSERT_EQ(field.text, password);
    ASSERT_TRUE(ui::imgui186::context_slots().holds(U'😀'));
    switch (c.road) {
      case Road::cleared_in_the_field:
        clear_field(ui, body);
        ui.press_key(body, ImGuiKey_Z, {.ctrl = true});
        break;
      case Road::taken_after_enter: ui.press_key(body, ImGuiKey_Enter); break;
      case Road::field_gone:
        drawn = false;
        field.text.clear();
        break;
    }
    ui.frame(body);
    ui.frame(body);
    EXPECT_EQ(field.text, "");
    EXPECT_FALSE(ui::imgui186::context_slots().holds(U'😀'));
    EXPECT_EQ(ui::imgui186::context_slots().size(), 0u);
  }
}

// Undo holds characters no text does. While the field is edited its slots
// stay theirs; once it gave the keyboard up, it starts afresh on its return.
// Had a slot been given to another character meanwhile, undo would bring
// back that one instead.
TEST(KitFieldTest, UndoBringsBackTheCharactersEditedAndNothingOnceTheFieldGaveUpTheKeyboard) {
  UiHarness ui;
  FieldBody login{ui, {}, false, "Логин", Rect::from_size(100, 100, 300, 42), {}};
  FieldBody search{ui, {}, false, "Поиск", Rect::from_size(100, 200, 300, 42), {}};
  const auto body = [&] {
    login();
    search();
  };
  // Cleared, a new emoji typed, then both undone, all while it is edited.
  ui.type_into(body, "Логин", "a😀b");
  clear_field(ui, body);
  ui.frame(body);
  ui.type_text("🎉");
  ui.frame(body);
  ASSERT_EQ(login.text, "🎉");
  ui.press_key(body, ImGuiKey_Z, {.ctrl = true});
  ui.press_key(body, ImGuiKey_Z, {.ctrl = true});
  EXPECT_EQ(login.text, "a😀b");

  // Cleared and left; another field shows a new emoji; back, undo has nothing.
  clear_field(ui, body);
  ui.press_key(body, ImGuiKey_Escape);
  ui.frame(body);
  ASSERT_FALSE(ui::imgui186::context_slots().holds(U'😀'));
  search.text = "🚀";
  ui.focus_field(body, "Логин");
  ui.press_key(body, ImGuiKey_Z, {.ctrl = true});
  EXPECT_EQ(login.text, "");
  EXPECT_EQ(search.text, "🚀");
}

// ---------------------------------------------------------------- status box and brand

struct StatusBody {
  UiHarness& ui;
  AppState& state;
  void operator()() const {
    const ui::Area root = ui::begin_root_area(ui.toolkit());
    ui::draw_status_box(root, Rect::from_size(100, 400, 370, 62), state);
    ui::end_root_area();
  }
};

int vertex_count(const ImDrawData& data) { return data.TotalVtxCount; }

TEST(KitStatusBoxTest, ShowsTheStatusTheSpinnerOrTheDownloadByState) {
  UiHarness ui;
  AppState state = signed_out_state();
  const StatusBody body{ui, state};

  // Idle with no status: nothing at all.
  EXPECT_EQ(vertex_count(ui.frame(body)), 0);
  EXPECT_TRUE(ui.semantics().nodes().empty());

  state.status_text = "Неверный логин или пароль.";
  state.status_is_error = true;
  ui.frame(body);
  EXPECT_TRUE(ui.has(Role::live_region_assertive, state.status_text));
  EXPECT_TRUE(has_colour(*ImGui::GetDrawData(), ui::ACCENT));
  state.status_is_error = false;
  ui.frame(body);
  EXPECT_TRUE(ui.has(Role::live_region_polite, state.status_text));
  EXPECT_TRUE(has_colour(*ImGui::GetDrawData(), ui::SUCCESS));

  auto [sender, receiver] = make_channel<WorkerResult>();
  state.operation = Operation{std::move(receiver), "Входим…", std::nullopt};
  ui.frame(body);
  EXPECT_FALSE(ui.semantics().all(Role::busy_indicator).empty());
  EXPECT_EQ(ui.node(Role::label, "Входим…").rect, Rect::from_size(132, 400, 338, 32));
  EXPECT_FALSE(ui.has(Role::live_region_polite, state.status_text));

  const auto progress = new_progress();
  state.operation->progress = InstallTracking{"paint", progress, 10'485'760};
  struct Case {
    std::uint64_t received, total;
    const char* text;
  };
  const Case cases[] = {
      {1'572'864, 10'485'760, "Загрузка  1.5 из 10.0 МБ"},
      {0, 10'485'760, "Загрузка  0.0 из 10.0 МБ"},
      {10'485'760, 10'485'760, "Проверяем файлы и устанавливаем…"},
      {20'000'000, 10'485'760, "Проверяем файлы и устанавливаем…"},
      {0, 0, "Загрузка  0.0 из 0.0 МБ"},
      {1, 0, "Проверяем файлы и устанавливаем…"},
  };
  for (const Case& c : cases) {
    progress->bytes.store(c.received);
    state.operation->progress->size = c.total;
    ui.frame(body);
    const auto bars = ui.semantics().all(Role::progress_bar);
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(bars[0]->label, c.text) << c.received << " of " << c.total;
    EXPECT_EQ(bars[0]->rect, Rect::from_size(100, 419, 370, 24));  // in the box less 6 above and below
  }
}

// The content column starts and ends between pixels (1110 points wide, the
// status box spans 249.75 to 1065.6): the bar's frame still shows whole, its
// right border included, at every usual display scale.
TEST(KitStatusBoxTest, TheProgressBarsFrameShowsWholeBetweenPixels) {
  for (const float scale : kDisplayScales) {
    SCOPED_TRACE(scale);
    UiHarness ui;
    ImGui::GetIO().DisplayFramebufferScale = ImVec2(scale, scale);
    AppState state = signed_out_state();
    auto [sender, receiver] = make_channel<WorkerResult>();
    state.operation = Operation{std::move(receiver), "Скачиваем и проверяем программу…", std::nullopt};
    state.operation->progress = InstallTracking{"paint", new_progress(), 10'485'760};
    const Rect box{249.75f, 266.3f, 1065.6f, 306.3f};
    ui.frame([&] {
      const ui::Area root = ui::begin_root_area(ui.toolkit());
      ui::draw_status_box(root, box, state);
      ui::end_root_area();
    });
    const ui::SemanticNode& bar = *ui.semantics().all(Role::progress_bar).at(0);
    int borders = 0;
    for (const ui::DrawnItem* d : ui.semantics().drawn_for(bar)) {
      if (d->kind != ui::Paint::outline) continue;
      ++borders;
      EXPECT_EQ(d->rect, bar.rect);
      EXPECT_TRUE(shows_whole(d->rect, d->clip))
          << d->clip.x0 << ".." << d->clip.x1 << ", " << d->clip.y0 << ".." << d->clip.y1;
    }
    EXPECT_EQ(borders, 1);
  }
}

TEST(KitBrandTest, GradientIsOneMeshWithCornerColoursInOrderSplitAlongTheOtherDiagonal) {
  UiHarness ui;
  const Rect rect = Rect::from_size(0, 0, 477, 750);
  const ImDrawData& data = ui.frame([&] {
    const ui::Area root = ui::begin_root_area(ui.toolkit());
    ui::paint_brand_gradient(root, rect);
    ui::end_root_area();
  });
  ASSERT_EQ(data.CmdListsCount, 1);
  const ImDrawList& list = *data.CmdLists[0];
  ASSERT_EQ(list.VtxBuffer.Size, 4);
  ASSERT_EQ(list.IdxBuffer.Size, 6);
  const ImVec2 corners[] = {{0, 0}, {477, 0}, {0, 750}, {477, 750}};
  const ui::Colour colours[] = {ui::BRAND_TOP_LEFT, ui::BRAND_TOP_RIGHT, ui::BRAND_BOTTOM_LEFT,
                                ui::BRAND_BOTTOM_RIGHT};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(list.VtxBuffer[i].pos.x, corners[i].x);
    EXPECT_EQ(list.VtxBuffer[i].pos.y, corners[i].y);
    EXPECT_EQ(list.VtxBuffer[i].col, colours[i].packed());
  }
  const ImDrawIdx indices[] = {0, 1, 2, 1, 3, 2};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(list.IdxBuffer[i], indices[i]);
}


// ---------------------------------------------------------------- combo box, rows, scroll areas

TEST(KitMenuTest, TheComboOpensItsMenuAndAClickedEnabledRowIsChosen) {
  UiHarness ui;
  std::optional<int> chosen;
  const char* rows[] = {"Для фото · 2 шт. · 1 000 ₽", "Для звука · 3 шт. · 1 500 ₽", "Всё ## сразу · 4 шт. · Уже есть заявка"};
  const auto body = [&] {
    const ui::Area root = ui::begin_root_area(ui.toolkit());
    if (auto menu = ui::begin_combo_box(root, Rect::from_size(100, 100, 300, 40), "named-offers",
                                        "Выбрать готовый набор", {{14, ui::Face::bold, ui::ACCENT}, 250, 280})) {
      for (int i = 0; i < 3; ++i) {
        const ui::Response row = ui::selectable(*menu, rows[i], {.selected = i == 1, .enabled = i != 2});
        ui::hover_text(row, "подсказка");
        if (row.clicked) {
          chosen = i;
          ui::close_menu();
        }
      }
      ui::end_combo_box();
    }
    ui::end_root_area();
  };
  ui.click(body, Role::combo_box, "Выбрать готовый набор");
  ui.frame(body);
  ASSERT_EQ(ui.semantics().all(Role::menu_item).size(), 3u);
  // Hover texts show for enabled rows only.
  ui.hover(body, Role::menu_item, rows[0]);
  EXPECT_TRUE(ui.has(Role::tooltip, "подсказка"));
  ui.hover(body, Role::menu_item, rows[2]);
  EXPECT_FALSE(ui.has(Role::tooltip, "подсказка"));
  EXPECT_TRUE(ui.node(Role::menu_item, rows[1]).selected);
  EXPECT_TRUE(ui.node(Role::menu_item, rows[2]).disabled);
  // As wide as asked, though the box is wider.
  EXPECT_EQ(ui.node(Role::menu, "Выбрать готовый набор").rect.width(), 280);
  ui.click(body, Role::menu_item, rows[2]);
  EXPECT_FALSE(chosen);
  ui.click(body, Role::menu_item, rows[0]);
  EXPECT_EQ(chosen, 0);
  ui.frame(body);
  EXPECT_TRUE(ui.semantics().all(Role::menu_item).empty());
}

TEST(KitScrollTest, BlocksStackAndAForcedScrollBringsALowBlockIntoViewPerIdSalt) {
  UiHarness ui;
  const Rect view = Rect::from_size(100, 100, 400, 300);
  std::string salt = "library";
  int reveal = -1;
  std::vector<Rect> blocks;
  const auto body = [&] {
    const ui::Area root = ui::begin_root_area(ui.toolkit());
    ui::Area list = ui::begin_scroll_area(root, view, ui::IdHash().add(salt).value());
    ui::add_space(list, 4);
    blocks.clear();
    for (int i = 0; i < 30; ++i) {
      const Rect block = ui::allocate_block(list, ui::available_width(list) - 10, 66);
      blocks.push_back(block);
      const ui::IdScope id(std::to_string(i));
      const ui::Response r = ui::filled_button(list, Rect{block.x0, block.y0, block.x1, block.y0 + 56}, "Открыть",
                                               {ui::WHITE, ui::DARK_TEXT});
      ui::scroll_into_view(r, block, i == reveal ? ui::Reveal::always : ui::Reveal::while_focused);
    }
    ui::end_scroll_area();
    ui::end_root_area();
  };
  ui.frame(body);
  ASSERT_EQ(blocks.size(), 30u);
  EXPECT_EQ(blocks[0].y0, 104);
  EXPECT_EQ(blocks[1].y0, 170);
  EXPECT_LE(blocks[0].width(), 390);
  // Thirty buttons with one caption are thirty widgets.
  std::vector<ImGuiID> ids;
  for (const auto* n : ui.semantics().all(Role::button)) ids.push_back(n->id);
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::unique(ids.begin(), ids.end()) - ids.begin(), 30);

  reveal = 20;
  ui.frame(body);
  reveal = -1;
  ui.frame(body);
  EXPECT_GE(blocks[20].y0, view.y0);
  EXPECT_LE(blocks[20].y1, view.y1 + 0.5f);
  EXPECT_GT(blocks[20].y1, view.y1 - 10);  // as little scrolling as possible: the block sits at the bottom

  salt = "library-2";  // another id: its own offset, from the top
  ui.frame(body);
  ui.frame(body);
  EXPECT_EQ(blocks[0].y0, 104);
  salt = "library";
  ui.frame(body);
  ui.frame(body);
  EXPECT_LT(blocks[0].y0, 100);
}


TEST(KitScrollTest, TabGoesFromAFieldIntoTheRowsOfAScrollAreaAndTheFocusedRowScrollsIntoView) {
  UiHarness ui;
  std::string search;
  std::vector<Rect> blocks;
  const Rect view = Rect::from_size(100, 100, 400, 200);
  const auto body = [&] {
    const ui::Area root = ui::begin_root_area(ui.toolkit());
    ui::text_field(root, Rect::from_size(100, 50, 300, 35), "Поиск программ", search, "");
    ui::Area list = ui::begin_scroll_area(root, view, ui::id_of("library"));
    blocks.clear();
    for (int i = 0; i < 10; ++i) {
      const Rect block = ui::allocate_block(list, ui::available_width(list) - 8, 72);
      blocks.push_back(block);
      const ui::IdScope id(std::to_string(i));
      const auto r = ui::filled_button(list, Rect{block.x1 - 124, block.y0 + 18, block.x1 - 3, block.y0 + 53},
                                       "Открыть", {ui::WHITE, ui::DARK_TEXT});
      ui::set_accessible_label(r, "Открыть — Vantorel " + std::to_string(i));
      ui::scroll_into_view(r, block);
    }
    ui::end_scroll_area();
    ui::end_root_area();
  };
  ui.focus_field(body, "Поиск программ");
  ui.press_key(body, ImGuiKey_Tab);
  ui.frame(body);
  EXPECT_EQ(ui.focused_label(), "Открыть — Vantorel 0");
  for (int i = 0; i < 4; ++i) ui.press_key(body, ImGuiKey_Tab);
  ui.frame(body);
  ui.frame(body);
  ASSERT_EQ(ui.focused_label(), "Открыть — Vantorel 4");
  // Row 4 (72 points each) lies below the 200-point view until it was scrolled in.
  EXPECT_GE(blocks[4].y0, view.y0 - 0.5f);
  EXPECT_LE(blocks[4].y1, view.y1 + 0.5f);
}

// ---------------------------------------------------------------- icons and the action slot

TEST(KitIconTest, IconsSnapToPixelsTurnClockwiseAndAreSkippedWithoutTexture) {
  UiHarness ui;
  AppState state = signed_out_state();
  const ImTextureID paint = reinterpret_cast<ImTextureID>(state.icons.at("paint").id);
  ImGui::GetIO().DisplayFramebufferScale = ImVec2(2, 2);
  float angle = 0;
  const auto body = [&] {
    const ui::Area root = ui::begin_root_area(ui.toolkit());
    ui::paint_program_icon(root, Rect{10.3f, 20.2f, 50.3f, 60.2f}, ui::icon_texture(state, "paint"), "paint", angle);
    ui::paint_program_icon(root, Rect{100, 100, 140, 140}, ui::icon_texture(state, "no-such-program"), "no-such-program", 0);
    ui::end_root_area();
  };
  auto corners = [&] {
    std::vector<ImVec2> out;
    const ImDrawData& data = *ImGui::GetDrawData();
    for (int l = 0; l < data.CmdListsCount; ++l) {
      const ImDrawList& list = *data.CmdLists[l];
      for (const ImDrawCmd& cmd : list.CmdBuffer) {
        if (cmd.GetTexID() == paint) {
          for (unsigned i = 0; i < cmd.ElemCount; ++i) {
            const ImDrawVert& v = list.VtxBuffer[list.IdxBuffer[static_cast<int>(cmd.IdxOffset + i)]];
            if (std::find_if(out.begin(), out.end(), [&](ImVec2 p) { return p.x == v.pos.x && p.y == v.pos.y; }) ==
                out.end()) {
              out.push_back(v.pos);
            }
          }
        }
      }
    }
    return out;
  };
  // Where the texture's square (inside its transparent margin) has its
  // top-left and bottom-right corners: on the snapped rect.
  const float inset = static_cast<float>(assets::program_icon_margin) / assets::program_icon_size;
  const auto square = [&](const std::vector<ImVec2>& quad) {
    const auto at = [&](float t) {
      return ImVec2(quad[0].x + (quad[2].x - quad[0].x) * t, quad[0].y + (quad[2].y - quad[0].y) * t);
    };
    return std::pair(at(inset), at(1 - inset));
  };
  ui.frame(body);
  EXPECT_EQ(ui.drawn_textures(), std::vector<ImTextureID>{paint});  // one icon, none for the unknown program
  auto flat = corners();
  ASSERT_EQ(flat.size(), 4u);
  const auto [top_left, bottom_right] = square(flat);
  EXPECT_NEAR(top_left.x, 10.5f, 1e-4);  // 20.6 physical pixels round to 21
  EXPECT_NEAR(top_left.y, 20.0f, 1e-4);
  EXPECT_NEAR(bottom_right.x, 50.5f, 1e-4);
  EXPECT_NEAR(bottom_right.y, 60.0f, 1e-4);
  EXPECT_LT(flat[0].x, 10.5f) << "the margin lies outside the rect";
  const Rect recorded = ui.node(Role::image, "paint").rect;
  EXPECT_EQ(std::tuple(recorded.x0, recorded.y0, recorded.x1, recorded.y1), std::tuple(10.5f, 20.0f, 50.5f, 60.0f));
  // A quarter turn clockwise takes the square's top-left corner to the top right.
  angle = IM_PI / 2;
  ui.frame(body);
  const auto turned = corners();
  ASSERT_EQ(turned.size(), 4u);
  EXPECT_NEAR(square(turned).first.x, 50.5f, 1e-3);
  EXPECT_NEAR(square(turned).first.y, 20.0f, 1e-3);
}

TEST(KitSlotTest, TwoControlsFiringInOneFrameBothReportSoTheOneDrawnLastOwnsTheSlot) {
  UiHarness ui;
  ActionSlot slot;
  std::optional<ui::Response> first;
  bool focus_first = true;
  const auto body = [&] {
    const ui::Area root = ui::begin_root_area(ui.toolkit());
    const auto a =
        ui::filled_button(root, Rect::from_size(100, 100, 200, 40), "Отправить заявку", {ui::ACCENT, ui::WHITE});
    if (std::exchange(focus_first, false)) ui::give_keyboard_focus(a.id);
    if (a.clicked) slot.set(action::SendOrder{});
    if (ui::filled_button(root, Rect::from_size(100, 200, 200, 40), "Отмена", {ui::SECONDARY_FILL, ui::DARK_TEXT})
            .clicked) {
      slot.set(action::CloseOrderDialog{});
    }
    ui::end_root_area();
  };
  ui.frame(body);
  ui.move_pointer(ImVec2(200, 220));
  ui.frame(body);
  ui.frame(body);
  ASSERT_TRUE(ui.node(Role::button, "Отправить заявку").focused);
  ui.pointer_down();
  ui.frame(body);
  EXPECT_FALSE(slot.has_action());
  // The pointer lets go over "Отмена" in the frame in which Enter presses the focused button.
  ui.pointer_up();
  ui.key_down(ImGuiKey_Enter);
  ui.frame(body);
  ui.key_up(ImGuiKey_Enter);
  ASSERT_TRUE(slot.has_action());
  EXPECT_TRUE(std::holds_alternative<action::CloseOrderDialog>(*slot.peek()));
}

// ---------------------------------------------------------------- draw_frame

TEST(KitFrameTest, EveryStateIsDrawnOnTheWindowFillWithoutAnActionWhenNothingHappens) {
  AppState with_dialog = signed_in_state();
  with_dialog.order_dialog = OrderDraft{with_dialog.account_state->catalog.bundle, "r-1"};
  AppState with_quote = signed_in_state();
  with_quote.order_dialog = OrderDraft{Quote{}, "r-2"};
  const std::pair<const char*, AppState*> states[] = {
      {"signed out", nullptr}, {"signed in", nullptr}, {"product dialog", &with_dialog}, {"set dialog", &with_quote}};
  for (const auto& [name, state] : states) {
    SCOPED_TRACE(name);
    ScreenFixture screen(state != nullptr ? std::move(*state)
                         : std::string_view(name) == "signed out" ? signed_out_state()
                                                                 : signed_in_state(),
                         ImVec2(840, 584));
    screen.frames(3);
    const ImDrawData& data = *ImGui::GetDrawData();
    ASSERT_GT(data.CmdListsCount, 0);
    // The first shape of the frame is the window fill over the whole window.
    const ImDrawList& list = *data.CmdLists[0];
    ASSERT_GE(list.VtxBuffer.Size, 4);
    EXPECT_EQ(list.VtxBuffer[0].col, ui::WINDOW_FILL.packed());
    EXPECT_EQ(list.VtxBuffer[2].pos.x, 840);
    EXPECT_EQ(list.VtxBuffer[2].pos.y, 584);
    EXPECT_TRUE(screen.actions.empty());
  }
}

TEST(KitFrameTest, DegenerateRectanglesAndEmptyTextsDrawWithoutTrippingImGui) {
  UiHarness ui;
  AppState state = signed_out_state();
  auto [sender, receiver] = make_channel<WorkerResult>();
  state.operation = Operation{std::move(receiver), "", std::nullopt};
  std::string text;
  bool ticked = false;
  for (const Rect rect : {Rect{10, 10, 10, 10}, Rect{10, 10, 10.5f, 10.5f}, Rect{50, 50, 20, 20},
                          Rect{-100, -100, -50, -50}, Rect{2000, 2000, 2100, 2100}}) {
    ui.frame([&] {
      const ui::Area root = ui::begin_root_area(ui.toolkit());
      const ui::Area child = ui::child_ui_at(root, rect);
      ui::filled_button(child, rect, "", {ui::WHITE, ui::DARK_TEXT});
      ui::link_button(child, rect, "").clicked;
      ui::text_field(child, rect, "", text, "", ui::Echo::masked);
      ui::text_in_rect(child, rect, "", {13, ui::Face::bold, ui::DARK_TEXT});
      ui::wrapped_text_in_rect(child, rect, "Длинный текст", {13, ui::Face::regular, ui::DARK_TEXT});
      ui::heading(child, rect, "Заголовок", {31, ui::Face::bold, ui::DARK_TEXT});
      ui::check_box(child, rect, "", ticked);
      ui::paint_program_icon(child, rect, ui::icon_texture(state, "paint"), "paint", 1);
      ui::paint_brand_gradient(child, rect);
      ui::draw_status_box(child, rect, state);
      ui::progress_bar(child, rect, 2, "", ui::ACCENT);
      if (auto menu = ui::begin_combo_box(child, rect, "c", "", {{14, ui::Face::bold, ui::ACCENT}, 0}))
        ui::end_combo_box();
      ui::Area list = ui::begin_scroll_area(child, rect, 1);
      ui::allocate_block(list, -5, -5);
      ui::end_scroll_area();
      ui::end_root_area();
    });
  }
  SUCCEED();
}

}  // namespace
}  // namespace vantorel::testing
