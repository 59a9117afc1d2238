#pragma once
// A one-way channel between one sending thread and one receiving thread.
// Unbounded (a send never waits), and the receiver polls without waiting. The
// sender's destruction closes the channel, so a worker that ends without sending
// is seen by the receiver as "closed" rather than "nothing yet".
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace vantorel {

namespace channel_detail {
template <class T>
struct Shared {
  std::mutex mutex;
  std::deque<T> queue;
  bool sender_alive = true;
  bool receiver_alive = true;
};
}  // namespace channel_detail

template <class T>
class Sender {
 public:
  Sender() = default;
  explicit Sender(std::shared_ptr<channel_detail::Shared<T>> shared) : shared_(std::move(shared)) {}
  Sender(Sender&&) noexcept = default;
  Sender& operator=(Sender&& other) noexcept {
    if (this != &other) {
      close();
      shared_ = std::move(other.shared_);
    }
    return *this;
  }
  Sender(const Sender&) = delete;
  Sender& operator=(const Sender&) = delete;
  ~Sender() { close(); }

  // Queues the value; dropped silently when the receiving end is gone.
  void send(T value) {
    if (!shared_) return;
    std::lock_guard lock(shared_->mutex);
    if (shared_->receiver_alive) shared_->queue.push_back(std::move(value));
  }

  // Closes the channel; values already sent can still be received.
  void close() {
    if (!shared_) return;
    {
      std::lock_guard lock(shared_->mutex);
      shared_->sender_alive = false;
    }
    shared_.reset();
  }

 private:
  std::shared_ptr<channel_detail::Shared<T>> shared_;
};

enum class Poll { value, empty, closed };

template <class T>
struct Polled {
  Poll kind = Poll::empty;
  std::optional<T> value;  // set exactly when kind is Poll::value
};

template <class T>
class Receiver {
 public:
  Receiver() = default;
  explicit Receiver(std::shared_ptr<channel_detail::Shared<T>> shared) : shared_(std::move(shared)) {}
  Receiver(Receiver&&) noexcept = default;
  Receiver& operator=(Receiver&& other) noexcept {
    if (this != &other) {
      release();
      shared_ = std::move(other.shared_);
    }
    return *this;
  }
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  ~Receiver() { release(); }

  // Never waits. A value that was sent before the sender went away is still
  // delivered before "closed".
  Polled<T> try_receive() {
    if (!shared_) return {Poll::closed, std::nullopt};
    std::lock_guard lock(shared_->mutex);
    if (!shared_->queue.empty()) {
      Polled<T> out{Poll::value, std::move(shared_->queue.front())};
      shared_->queue.pop_front();
      return out;
    }
    return {shared_->sender_alive ? Poll::empty : Poll::closed, std::nullopt};
  }

 private:
  void release() {
    if (!shared_) return;
    std::deque<T> unread;  // destroyed outside the lock
    {
      std::lock_guard lock(shared_->mutex);
      shared_->receiver_alive = false;
      unread.swap(shared_->queue);
    }
    shared_.reset();
  }

  std::shared_ptr<channel_detail::Shared<T>> shared_;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel() {
  auto shared = std::make_shared<channel_detail::Shared<T>>();
  return {Sender<T>(shared), Receiver<T>(shared)};
}

}  // namespace vantorel
