#include "ui/imgui186/wide_chars.h"

#include <algorithm>
#include <deque>

#include "records/unicode.h"
#include "ui/context_memory.h"

namespace vantorel::ui::imgui186 {
namespace {

constexpr char32_t kFirstSlot = 0xE000;
constexpr char32_t kLastSlot = 0xF8FF;
constexpr char32_t kReplacement = 0xFFFD;

// Each character of the text through `map`; ill-formed bytes one by one, as they are.
template <class Map>
std::string map_text(std::string_view utf8, Map map) {
  std::string out;
  out.reserve(utf8.size());
  while (!utf8.empty()) {
    char32_t c = 0;
    const std::size_t length = unicode::utf8_sequence(utf8, &c);
    if (length == 0) {
      out += utf8.front();
      utf8.remove_prefix(1);
      continue;
    }
    unicode::append_utf8(out, map(c));
    utf8.remove_prefix(length);
  }
  return out;
}

CharSlots& process_slots() {
  static CharSlots slots;
  return slots;
}

// Characters typed as stand-ins, in order, while ImGui's queue holds them.
struct TypedChars {
  std::deque<char32_t> waiting;
};

// The clipboard functions ImGui had before route_clipboard, and the text last pasted.
struct Clipboard {
  const char* (*get)(void*) = nullptr;
  void (*set)(void*, const char*) = nullptr;
  std::string pasted;
};

const char* get_clipboard(void* data) {
  Clipboard& c = context_memory<Clipboard>();
  const char* text = c.get != nullptr ? c.get(data) : nullptr;
  if (text == nullptr) return nullptr;
  c.pasted = to_imgui(text);
  return c.pasted.c_str();
}

void set_clipboard(void* data, const char* text) {
  Clipboard& c = context_memory<Clipboard>();
  if (c.set != nullptr) c.set(data, from_imgui(text != nullptr ? text : "").c_str());
}

}  // namespace

CharSlots::CharSlots(std::size_t capacity) : capacity_(std::min(capacity, kAll)) {}

bool CharSlots::needs_slot(char32_t c) { return c > 0xFFFF || (c >= kFirstSlot && c <= kLastSlot) || c == kTypedStandIn; }

char32_t CharSlots::to_imgui(char32_t c) {
  if (!needs_slot(c)) return c;
  if (const auto it = slot_of_.find(c); it != slot_of_.end()) return it->second;
  if (held_.size() >= capacity_) return kReplacement;
  const char32_t slot = kLastSlot - static_cast<char32_t>(held_.size());
  held_.push_back(c);
  slot_of_.emplace(c, slot);
  return slot;
}

char32_t CharSlots::from_imgui(char32_t c) const {
  if (c < kFirstSlot || c > kLastSlot) return c;
  const std::size_t index = kLastSlot - c;
  return index < held_.size() ? held_[index] : c;
}

std::string CharSlots::to_imgui(std::string_view utf8) {
  return map_text(utf8, [this](char32_t c) { return to_imgui(c); });
}

std::string CharSlots::from_imgui(std::string_view utf8) const {
  return map_text(utf8, [this](char32_t c) { return from_imgui(c); });
}

std::string to_imgui(std::string_view utf8) { return process_slots().to_imgui(utf8); }
std::string from_imgui(std::string_view utf8) { return process_slots().from_imgui(utf8); }

void add_typed_character(ImGuiIO& io, char32_t c) {
  if (c == 0) return;
  std::deque<char32_t>& waiting = context_memory<TypedChars>().waiting;
  // ImGui empties its queue as every frame ends, and what stood in it with it.
  if (io.InputQueueCharacters.empty()) waiting.clear();
  if (!CharSlots::needs_slot(c)) {
    io.AddInputCharacter(c);
    return;
  }
  waiting.push_back(c);
  io.AddInputCharacter(kTypedStandIn);
}

ImWchar typed_character(ImWchar c) {
  if (c != kTypedStandIn) return c;
  std::deque<char32_t>& waiting = context_memory<TypedChars>().waiting;
  if (waiting.empty()) return static_cast<ImWchar>(kReplacement);
  const char32_t typed = waiting.front();
  waiting.pop_front();
  return static_cast<ImWchar>(process_slots().to_imgui(typed));
}

std::vector<char32_t> typed_characters(const ImGuiIO& io) {
  const std::deque<char32_t>& waiting = context_memory<TypedChars>().waiting;
  std::vector<char32_t> out;
  std::size_t next = 0;
  for (const ImWchar c : io.InputQueueCharacters) {
    if (c == kTypedStandIn) {
      out.push_back(next < waiting.size() ? waiting[next++] : kReplacement);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

void route_clipboard(ImGuiIO& io) {
  Clipboard& c = context_memory<Clipboard>();
  if (io.GetClipboardTextFn != get_clipboard) {
    c.get = io.GetClipboardTextFn;
    io.GetClipboardTextFn = get_clipboard;
  }
  if (io.SetClipboardTextFn != set_clipboard) {
    c.set = io.SetClipboardTextFn;
    io.SetClipboardTextFn = set_clipboard;
  }
}

}  // namespace vantorel::ui::imgui186
