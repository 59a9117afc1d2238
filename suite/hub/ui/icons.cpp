#include "ui/icons.h"

#include <stb_image.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

#include "assets/gui_assets.h"
#include "platform/thread_priority.h"
#include "records/program_table.h"
#include "ui/brand_icons.h"

namespace vantorel::ui {

std::optional<Image> decode_png(std::span<const unsigned char> png) {
  // stb_image also reads JPEG, BMP and more; the hub's icons are PNG only.
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (png.size() < sizeof kSignature || std::memcmp(png.data(), kSignature, sizeof kSignature) != 0) {
    return std::nullopt;
  }
  if (png.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return std::nullopt;
  int width = 0, height = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &width, &height, &channels, 4);
  if (pixels == nullptr) return std::nullopt;
  Image image;
  image.width = width;
  image.height = height;
  image.rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
  stbi_image_free(pixels);
  return image;
}

// The PNGs not yet taken, and each image once one thread has decoded it.
struct IconBatch::Queue {
  std::vector<std::span<const unsigned char>> pngs;
  std::atomic<std::size_t> next{0};
  std::mutex mutex;
  std::vector<std::optional<Image>> images;  // under the mutex until done
  std::vector<bool> done;

  // Decodes PNGs until none is left untaken; safe on any number of threads.
  // A decoder that fails (out of memory) leaves its image to image().
  void run() {
    for (std::size_t i; (i = next.fetch_add(1)) < pngs.size();) {
      try {
        decode(i);
      } catch (...) {
      }
    }
  }

  // The first decoding of PNG i to finish is kept; a later one is dropped.
  void decode(std::size_t i) {
    std::optional<Image> image = decode_png(pngs[i]);
    std::lock_guard lock(mutex);
    if (done[i]) return;
    images[i] = std::move(image);
    done[i] = true;
  }

  bool is_done(std::size_t i) {
    std::lock_guard lock(mutex);
    return done[i];
  }
};

IconBatch::IconBatch(std::span<const std::span<const unsigned char>> pngs) : queue_(std::make_shared<Queue>()) {
  queue_->pngs.assign(pngs.begin(), pngs.end());
  queue_->images.resize(pngs.size());
  queue_->done.resize(pngs.size(), false);
  size_ = pngs.size();
  // One core is left to the thread that opens the window meanwhile: a thread
  // per PNG would outnumber the cores. The decoders run at the lowest
  // priority, so that they take only what the window's start-up leaves.
  const unsigned cores = std::thread::hardware_concurrency();
  const std::size_t threads = std::min<std::size_t>(pngs.size(), cores > 1 ? cores - 1 : 1);
  for (std::size_t t = 0; t < threads; ++t) {
    try {
      workers_.push_back(std::async(std::launch::async, [queue = queue_] {
        platform::lower_this_thread_priority();
        queue->run();
      }));
    } catch (const std::system_error&) {
      break;  // no thread to spare: the others, or image(), decode the rest
    }
  }
}

const std::optional<Image>& IconBatch::image(std::size_t i) const {
  if (i >= size_) throw std::out_of_range("no such icon");
  // Rather than wait, the caller decodes what no decoder has taken yet, at
  // its own priority; and PNG i itself when a decoder holds it (on a busy
  // machine a lowest-priority thread may get no processor time for long).
  queue_->run();
  if (!queue_->is_done(i)) queue_->decode(i);
  std::lock_guard lock(queue_->mutex);
  return queue_->images[i];
}

std::optional<Image> IconBatch::take(std::size_t i) {
  image(i);
  std::lock_guard lock(queue_->mutex);
  return std::exchange(queue_->images[i], std::nullopt);
}

void IconBatch::release() {
  std::lock_guard lock(queue_->mutex);
  // Marked done, so that a decoder still at work drops what it makes.
  for (std::size_t i = 0; i < size_; ++i) {
    queue_->images[i].reset();
    queue_->done[i] = true;
  }
  size_ = 0;
}

IconBatch& program_icon_images() {
  static IconBatch batch(assets::program_icon_pngs);
  return batch;
}

ProgramIcons load_program_icons(TextureMaker& textures, IconBatch& images) {
  ProgramIcons icons;
  const std::size_t rows = std::min(images.size(), program_table.size());
  for (std::size_t i = 0; i < rows; ++i) {
    const std::string_view id = program_table[i].id;
    std::optional<Image> image = images.take(i);
    if (!image) continue;
    const bool drawn_first = id == brand_icon_program || id == suite_icon_program;
    const Texture texture = drawn_first ? textures.create_texture(id, image->width, image->height, image->rgba)
                                        : textures.create_texture_later(id, std::move(*image));
    if (texture.id == 0) continue;
    icons.insert_or_assign(std::string(id), texture);
  }
  images.release();
  return icons;
}

}  // namespace vantorel::ui
