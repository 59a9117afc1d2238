// Per-user data protection: secrets sealed with AES-256-GCM under a key that only
// this user on this computer can rebuild.
//
// The key file (32 random bytes) lies in "<Local AppData>/Vantorel/protect/dp1.key",
// mode 0600 in a folder made with mode 0700, and must be a regular file owned by the
// user. The key that seals is HMAC-SHA256 of the file's key over this computer's
// machine id and the user id, so a copy of the key file and the stored secrets taken
// to another computer, or read as another user, does not open them. A computer
// without a machine id binds them to the key file and the user id alone.
#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <mutex>

#include "platform/internal.h"
#include "platform/platform.h"

namespace vantorel::platform {

namespace {

constexpr std::string_view kPrefix = "dp1:";
constexpr std::size_t kKeySize = 32;
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;

// Key material that is wiped when it goes.
struct Key {
  std::array<unsigned char, kKeySize> bytes{};
  Key() = default;
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  Key(Key&& other) noexcept : bytes(other.bytes) { OPENSSL_cleanse(other.bytes.data(), kKeySize); }
  Key& operator=(Key&& other) noexcept {
    bytes = other.bytes;
    OPENSSL_cleanse(other.bytes.data(), kKeySize);
    return *this;
  }
  ~Key() { OPENSSL_cleanse(bytes.data(), kKeySize); }
};

std::optional<Path> key_folder() {
  auto base = local_app_data_folder();
  if (!base) return std::nullopt;
  return *base / "Vantorel" / "protect";
}

std::mutex machine_id_files_mutex;
std::vector<Path> machine_id_file_list{"/etc/machine-id", "/var/lib/dbus/machine-id"};

// This computer's identity: the first of the candidate files that holds one, or
// none. These are system files that any user may read, and distributions link
// one to the other, so links are followed.
std::optional<std::string> machine_id() {
  for (const Path& path : machine_id_files()) {
    File file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat st {};
    if (!file.is_open() || ::fstat(file.native(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    auto text = file.read_up_to(4096);
    if (!text) continue;
    std::string id = std::move(*text);
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r' || id.back() == ' ' || id.back() == '\t')) id.pop_back();
    if (!id.empty()) return id;
  }
  return std::nullopt;
}

// The key folder must be a real folder of this user that nobody else may change.
bool key_folder_usable(const Path& folder) {
  struct stat st {};
  return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::optional<Key> read_key_file(const Path& path) {
  auto file = open_for_reading(path);
  if (!file) return std::nullopt;
  struct stat st {};
  if (::fstat(file->native(), &st) != 0) return std::nullopt;
  if (st.st_uid != ::geteuid() || (st.st_mode & 07777) != 0600 || st.st_size != static_cast<off_t>(kKeySize)) {
    return std::nullopt;
  }
  auto content = file->read_up_to(kKeySize + 1);
  if (!content || content->size() != kKeySize) return std::nullopt;
  Key key;
  std::memcpy(key.bytes.data(), content->data(), kKeySize);
  OPENSSL_cleanse(content->data(), content->size());
  return key;
}

// Writes a fresh key under a temporary name and moves it into place only when no key
// is there, so of two hubs creating it at once one key wins and both use it.
void create_key_file(const Path& folder, const Path& path) {
  auto temp = TempFile::create(folder);
  if (!temp) return;
  Key key;
  random_bytes(std::as_writable_bytes(std::span(key.bytes)));
  if (::fchmod(temp->file().native(), 0600) != 0) return;
  if (!temp->file().write_all(std::as_bytes(std::span(key.bytes)))) return;
  if (!temp->file().flush()) return;
  temp->file().close();
  if (::renameat2(AT_FDCWD, temp->path().c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
    temp->keep();  // it has become the key file
  } else if (errno == EINVAL || errno == ENOSYS) {
    // A file system without no-replace renames: a hard link is just as exclusive; the
    // temporary name goes with `temp`.
    if (::link(temp->path().c_str(), path.c_str()) != 0) return;
  } else {
    return;  // EEXIST: another hub was first
  }
  (void)detail::sync_folder(folder);
}

// The sealing key, made from the key file (created on first use when `create`).
std::optional<Key> sealing_key(bool create) {
  auto folder = key_folder();
  if (!folder) return std::nullopt;
  // Many containers have no machine id. Refusing protection there would lock the
  // user out of every stored login, so the key is then bound to the per-user key
  // file and the user id alone (an empty id: no machine id file holds one).
  const std::string id = machine_id().value_or(std::string());
  const Path path = *folder / "dp1.key";
  if (create) {
    if (!platform::create_directories(folder->parent_path())) return std::nullopt;
    if (::mkdir(folder->c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  }
  if (!key_folder_usable(*folder)) return std::nullopt;
  auto file_key = read_key_file(path);
  if (!file_key && create) {
    // Only a missing key file is made anew; one that is there but refused may still
    // hold the key of earlier secrets, so it is never replaced. A file that is there
    // now may have been moved into place by another hub since the read above, whole
    // (it arrives by rename), so it is read once more either way.
    auto there = attributes_of(path);
    if (!there) {
      if (there.error() != std::errc::no_such_file_or_directory) return std::nullopt;
      create_key_file(*folder, path);
    }
    file_key = read_key_file(path);  // whichever key won
  }
  if (!file_key) return std::nullopt;

  const std::string context = "vantorel data protection 1" + std::string(1, '\0') + id + std::string(1, '\0') +
                              std::to_string(::geteuid());
  Key key;
  unsigned int length = 0;
  if (HMAC(EVP_sha256(), file_key->bytes.data(), kKeySize, reinterpret_cast<const unsigned char*>(context.data()),
           context.size(), key.bytes.data(), &length) == nullptr ||
      length != kKeySize) {
    return std::nullopt;
  }
  return key;
}

constexpr char kBase64Url[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string base64url_encode(std::string_view data) {
  std::string out;
  out.reserve((data.size() * 4 + 2) / 3);
  std::size_t i = 0;
  for (; i + 3 <= data.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(data[i]) << 16) | (static_cast<unsigned char>(data[i + 1]) << 8) |
                       static_cast<unsigned char>(data[i + 2]);
    out += kBase64Url[(v >> 18) & 63];
    out += kBase64Url[(v >> 12) & 63];
    out += kBase64Url[(v >> 6) & 63];
    out += kBase64Url[v & 63];
  }
  const std::size_t rest = data.size() - i;
  if (rest > 0) {
    unsigned v = static_cast<unsigned char>(data[i]) << 16;
    if (rest == 2) v |= static_cast<unsigned char>(data[i + 1]) << 8;
    out += kBase64Url[(v >> 18) & 63];
    out += kBase64Url[(v >> 12) & 63];
    if (rest == 2) out += kBase64Url[(v >> 6) & 63];
  }
  return out;
}

int base64url_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '-') return 62;
  if (c == '_') return 63;
  return -1;
}

// Strict: no padding, no other characters, no stray bits in the last character, so
// one byte string has exactly one text.
std::optional<std::string> base64url_decode(std::string_view text) {
  if (text.size() % 4 == 1) return std::nullopt;
  std::string out;
  out.reserve(text.size() * 3 / 4);
  unsigned buffer = 0;
  int bits = 0;
  for (char c : text) {
    const int v = base64url_value(c);
    if (v < 0) return std::nullopt;
    buffer = (buffer << 6) | static_cast<unsigned>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((buffer >> bits) & 0xFF);
    }
  }
  if ((buffer & ((1u << bits) - 1)) != 0) return std::nullopt;
  return out;
}

struct CipherContext {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};

const unsigned char* bytes_of(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// AES-256-GCM under the key and nonce, sealing or opening, with the encoded form's
// prefix bound as associated data.
bool start_gcm(const CipherContext& c, bool seal, const Key& key, const unsigned char* nonce) {
  const int direction = seal ? 1 : 0;
  int length = 0;
  return c.ctx != nullptr && EVP_CipherInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr, direction) == 1 &&
         EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
         EVP_CipherInit_ex(c.ctx, nullptr, nullptr, key.bytes.data(), nonce, direction) == 1 &&
         EVP_CipherUpdate(c.ctx, nullptr, &length, bytes_of(kPrefix), kPrefix.size()) == 1;
}

}  // namespace

std::optional<Path> protection_key_file() {
  auto folder = key_folder();
  if (!folder) return std::nullopt;
  return *folder / "dp1.key";
}

bool looks_protected(std::string_view text) { return text.starts_with(kPrefix); }

std::optional<std::string> protect_secret(std::string_view secret) {
  if (secret.size() > (1u << 30)) return std::nullopt;
  auto key = sealing_key(true);
  if (!key) return std::nullopt;
  std::string sealed(kNonceSize + secret.size() + kTagSize, '\0');
  auto* out = reinterpret_cast<unsigned char*>(sealed.data());
  random_bytes(std::as_writable_bytes(std::span(out, kNonceSize)));

  CipherContext c;
  int length = 0;
  if (!start_gcm(c, true, *key, out) ||
      EVP_EncryptUpdate(c.ctx, out + kNonceSize, &length, bytes_of(secret), static_cast<int>(secret.size())) != 1 ||
      EVP_EncryptFinal_ex(c.ctx, out + kNonceSize + length, &length) != 1 ||
      EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, out + kNonceSize + secret.size()) != 1) {
    return std::nullopt;
  }
  return std::string(kPrefix) + base64url_encode(sealed);
}

std::optional<std::string> unprotect_secret(std::string_view encoded) {
  if (!looks_protected(encoded)) return std::nullopt;
  auto sealed = base64url_decode(encoded.substr(kPrefix.size()));
  if (!sealed || sealed->size() < kNonceSize + kTagSize || sealed->size() > (1u << 30)) return std::nullopt;
  auto key = sealing_key(false);
  if (!key) return std::nullopt;
  const auto* in = bytes_of(*sealed);
  const std::size_t text_size = sealed->size() - kNonceSize - kTagSize;
  std::string secret(text_size, '\0');
  auto* out = reinterpret_cast<unsigned char*>(secret.data());
  std::array<unsigned char, kTagSize> tag{};
  std::memcpy(tag.data(), in + kNonceSize + text_size, kTagSize);

  CipherContext c;
  int length = 0;
  if (!start_gcm(c, false, *key, in) ||
      EVP_DecryptUpdate(c.ctx, out, &length, in + kNonceSize, static_cast<int>(text_size)) != 1 ||
      EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1 ||
      EVP_DecryptFinal_ex(c.ctx, out + length, &length) != 1) {
    OPENSSL_cleanse(secret.data(), secret.size());
    return std::nullopt;
  }
  return secret;
}

std::vector<Path> machine_id_files() {
  std::lock_guard lock(machine_id_files_mutex);
  return machine_id_file_list;
}

void set_machine_id_files(std::vector<Path> files) {
  std::lock_guard lock(machine_id_files_mutex);
  machine_id_file_list = std::move(files);
}

}  // namespace vantorel::platform
