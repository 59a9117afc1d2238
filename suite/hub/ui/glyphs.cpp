#include "ui/glyphs.h"

#include <imgui_internal.h>
#include <stb_truetype.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bitset>
#include <mutex>

#include "assets/gui_assets.h"

namespace vantorel::ui {
namespace {

// Baked from the start: Latin with its first extension, Cyrillic, and the
// punctuation, currency and arrow signs the texts use (— – … « » № ₽ × → ↗ ·).
constexpr ImWchar kStartRanges[] = {
    0x0020, 0x00FF,  // Basic Latin, Latin-1 (« » × ·)
    0x0400, 0x045F,  // Cyrillic
    0x0490, 0x0491,  // Ukrainian Ghe with upturn
    0x2010, 0x2027,  // dashes, quotes, bullet, ellipsis
    0x2030, 0x203A,  // per mille, primes, single guillemets
    0x20AC, 0x20AC,  // euro
    0x20BD, 0x20BD,  // rouble
    0x2116, 0x2116,  // numero
    0x2122, 0x2122,  // trade mark
    0x2190, 0x2199,  // arrows (→ ↗)
    0x2212, 0x2212,  // minus
    0x2713, 0x2715,  // check and cross marks
};

constexpr std::size_t kCodePoints = std::size_t{IM_UNICODE_CODEPOINT_MAX} + 1;

class Glyphs {
 public:
  Glyphs() {
    for (std::size_t i = 0; i < std::size(kStartRanges); i += 2) {
      for (unsigned c = kStartRanges[i]; c <= kStartRanges[i + 1]; ++c) {
        settled_.set(c);
        baked_.set(c);
      }
    }
    faces_ok_ = load(assets::inter_regular(), faces_[0]) && load(assets::inter_semibold(), faces_[1]) &&
                load(assets::fallback_font(), faces_[2]);
  }

  void note(std::string_view utf8) {
    const char* p = utf8.data();
    const char* end = p + utf8.size();
    while (p < end) {
      if (static_cast<unsigned char>(*p) < 0x80) {
        ++p;
        continue;
      }
      unsigned int c = 0;
      p += ImTextCharFromUtf8(&c, p, end);
      if (c >= kCodePoints || settled_.test(c)) continue;
      // Each character is looked up in the fonts once; one none of them has
      // stays the fall-back glyph without building the atlas again.
      settled_.set(c);
      if (!in_fonts(c)) continue;
      std::lock_guard lock(mutex_);
      baked_.set(c);
      pending_.store(true);
    }
  }

  bool pending() const { return pending_.load(); }

  std::vector<ImWchar> take_ranges() {
    std::lock_guard lock(mutex_);
    pending_.store(false);
    std::vector<ImWchar> ranges;
    for (std::size_t c = 0; c < kCodePoints; ++c) {
      if (!baked_.test(c)) continue;
      if (!ranges.empty() && ranges.back() + std::size_t{1} == c) {
        ranges.back() = static_cast<ImWchar>(c);
      } else {
        ranges.push_back(static_cast<ImWchar>(c));
        ranges.push_back(static_cast<ImWchar>(c));
      }
    }
    ranges.push_back(0);
    return ranges;
  }

 private:
  static bool load(std::span<const unsigned char> data, stbtt_fontinfo& info) {
    const int offset = stbtt_GetFontOffsetForIndex(data.data(), 0);
    return offset >= 0 && stbtt_InitFont(&info, data.data(), offset) != 0;
  }

  bool in_fonts(unsigned int c) {
    // Unreadable fonts: bake what is asked for; the atlas skips what they lack.
    if (!faces_ok_) return true;
    return std::any_of(faces_.begin(), faces_.end(),
                       [c](const stbtt_fontinfo& f) { return stbtt_FindGlyphIndex(&f, static_cast<int>(c)) != 0; });
  }

  // UI thread only: characters known to be baked, or known to be in no font.
  std::bitset<kCodePoints> settled_;
  // What the next atlas bakes; a font bake on a worker thread reads it.
  std::mutex mutex_;
  std::bitset<kCodePoints> baked_;
  std::atomic<bool> pending_{false};
  std::array<stbtt_fontinfo, 3> faces_{};
  bool faces_ok_ = false;
};

Glyphs& glyphs() {
  static Glyphs instance;
  return instance;
}

}  // namespace

void note_drawn_text(std::string_view utf8) {
  // Plain ASCII (most labels) is always baked: no look-up at all.
  if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) return;
  glyphs().note(utf8);
}

bool glyphs_pending() { return glyphs().pending(); }

std::vector<ImWchar> take_glyph_ranges() { return glyphs().take_ranges(); }

}  // namespace vantorel::ui
