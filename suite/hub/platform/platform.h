#pragma once
// The hub's only door to the operating system. Everything that differs between
// systems lives behind these declarations; the rest of the hub is portable.
// This build implements them for Linux, after what the hub expects of the
// Windows calls (known folders, attributes read without following links,
// LockFileEx, FlushFileBuffers, MoveFileExW, CreateProcessW, ShellExecuteW,
// ProcessPrng and the per-user data-protection service).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/result.h"

namespace vantorel::platform {

using Path = std::filesystem::path;

// ---------------------------------------------------------------- folders

// The per-user local application-data folder (the Local AppData known folder):
// $XDG_DATA_HOME when it is set and absolute, else $HOME/.local/share (the home
// folder from the password database when $HOME is unset). None when neither
// can be found. Nothing is created.
std::optional<Path> local_app_data_folder();

// The value the hub takes for LOCALAPPDATA: the variable itself when it is set
// (even when empty), else the Local AppData folder above, since Linux sessions
// do not set it. The caller checks absoluteness.
std::optional<std::string> local_app_data_variable();

// Absoluteness by the Windows rule: a drive letter, a colon and a separator
// ("C:\", "c:/"), a UNC path ("\\server\share"), or a device or verbatim path
// ("\\.\", "\\?\"). "C:name", "\name", relative paths and "" are not absolute.
bool is_windows_absolute(std::string_view path);

// Absoluteness by the rule of the running system (on Linux: begins with "/").
bool is_native_absolute(std::string_view path);

// The file in which the window toolkit keeps its UI memory: a file named after
// the application id in the per-user configuration folder ($XDG_CONFIG_HOME,
// else $HOME/.config). None when no such folder can be found. Nothing is created.
std::optional<Path> ui_memory_file(std::string_view application_id);

// ---------------------------------------------------------------- attributes

struct Attributes {
  bool directory = false;       // a directory itself (a link to one is not)
  bool name_surrogate = false;  // a symbolic link (Windows: a name-surrogate reparse point)
  bool regular = false;         // a regular file
  std::uint64_t size = 0;
};

// A real directory: a directory that is not a link of any kind.
inline bool is_real_directory(const Attributes& a) { return a.directory && !a.name_surrogate; }

// Attributes of the path itself; a link is never followed. A missing entry
// fails with std::errc::no_such_file_or_directory.
Result<Attributes, std::error_code> attributes_of(const Path& path);

// Creates the folder and every missing parent; an existing folder is fine (also
// one reached through a link: callers that need a real folder check attributes_of).
// Nothing is ever created through a final link. Call it qualified
// (platform::create_directories): unqualified, argument-dependent lookup also finds
// std::filesystem::create_directories and the call is ambiguous.
Status<std::error_code> create_directories(const Path& path);

// ---------------------------------------------------------------- files

// An open file handle. Closing it (or destroying it) releases any lock taken on it.
// Descriptors are never inherited by started programs.
class File {
 public:
  File() = default;
  explicit File(int fd) : fd_(fd) {}
  File(File&& other) noexcept : fd_(other.release()) {}
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() { close(); }

  bool is_open() const { return fd_ >= 0; }
  int native() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void close();

  // Attributes of the open file itself.
  Result<Attributes, std::error_code> attributes() const;
  // Reads up to buffer.size() bytes; 0 means end of file. Retries on EINTR.
  Result<std::size_t, std::error_code> read_some(std::span<std::byte> buffer);
  // Reads until end of file or until `limit` bytes have come, whichever is first.
  Result<std::string, std::error_code> read_up_to(std::size_t limit);
  // Writes every byte or fails.
  Status<std::error_code> write_all(std::span<const std::byte> data);
  Status<std::error_code> write_all(std::string_view data);
  // Flushes the file's data to the disk (FlushFileBuffers).
  Status<std::error_code> flush();

 private:
  int fd_ = -1;
};

// Opens an existing file for reading; fails on a link (never followed) and on a folder.
Result<File, std::error_code> open_for_reading(const Path& path);

// Opens a file for writing, creating it when missing and never truncating it
// (lock files). A link in its place is refused.
Result<File, std::error_code> open_lock_file(const Path& path);

// Opens a folder for use with the *at calls; a link is refused.
Result<File, std::error_code> open_directory(const Path& path);

// One name component below an open folder, so no joined path (and no path
// length limit) is involved. enter_directory opens the folder `name`, creating
// it (mode 0755) when missing; create_file_in creates or truncates the file
// `name` for writing (mode 0755 when `executable`, else 0644). A link in its
// place is refused by both, a file in place of the folder too.
Result<File, std::error_code> enter_directory(const File& parent, std::string_view name);
Result<File, std::error_code> create_file_in(const File& parent, std::string_view name, bool executable);

// Exclusive lock on the whole file. wait=true blocks without a time limit;
// wait=false fails at once (std::errc::resource_unavailable_try_again) when
// another handle holds it, also another handle of this same process.
Status<std::error_code> lock_exclusive(File& file, bool wait);

// Moves `from` over `to` in one step, replacing `to`, then flushes the folder
// so the move itself survives a power cut (MoveFileExW with REPLACE_EXISTING).
// The result is the move's: a folder that cannot be flushed does not fail it.
Status<std::error_code> replace_file(const Path& from, const Path& to);

// Deletes one file (not a folder). A missing file fails with no_such_file_or_directory.
Status<std::error_code> remove_file(const Path& path);

// Deletes a folder and everything in it without following any link inside it
// (a link is removed, never what it points to). A missing folder is fine.
Status<std::error_code> remove_tree(const Path& path);

// ---------------------------------------------------------------- temporary entries

// `count` characters drawn at random from A-Z, a-z and 0-9.
std::string random_alphanumeric(std::size_t count);

// A new file ".tmp" + six random letters or digits + `suffix` in `folder`,
// created as a new entry (an existing name is never opened; another is drawn,
// up to 100 times), open for reading and writing, readable by its owner only
// (mode 0600, kept by persist). Removed when dropped unless kept or persisted.
class TempFile {
 public:
  static Result<TempFile, std::error_code> create(const Path& folder, std::string_view suffix = "");
  TempFile(TempFile&&) noexcept;
  TempFile& operator=(TempFile&&) noexcept;
  ~TempFile();

  File& file() { return file_; }
  const Path& path() const { return path_; }
  // Flushes, closes and moves the file over `target` (replace_file); on failure
  // the temporary file stays owned and is removed when dropped.
  Status<std::error_code> persist(const Path& target);
  // Keeps the file on disk when dropped.
  void keep() { keep_ = true; }

 private:
  TempFile(File f, Path p) : file_(std::move(f)), path_(std::move(p)) {}
  File file_;
  Path path_;
  bool keep_ = false;
};

// A new folder `prefix` + six random letters or digits in `folder` (for builds:
// "build-"), created as a new entry. Removed with its content when dropped unless kept.
class TempDir {
 public:
  static Result<TempDir, std::error_code> create(const Path& folder, std::string_view prefix);
  TempDir(TempDir&&) noexcept;
  TempDir& operator=(TempDir&&) noexcept;
  ~TempDir();

  const Path& path() const { return path_; }
  std::string name() const { return path_.filename().string(); }
  void keep() { keep_ = true; }

 private:
  explicit TempDir(Path p) : path_(std::move(p)) {}
  Path path_;
  bool keep_ = false;
};

// ---------------------------------------------------------------- random

// Fills the buffer from the system's random source (getrandom). It does not fail
// on supported systems; if the kernel ever refuses, the process ends rather than
// hand out predictable bytes.
void random_bytes(std::span<std::byte> out);

// ---------------------------------------------------------------- processes

// Which of the standard streams were closed when mend_standard_streams ran.
struct ClosedStreams {
  bool input = false;   // 0
  bool output = false;  // 1
  bool error = false;   // 2
};

// Puts the null device on each of descriptors 0 to 2 that is closed (read-only
// on 0, write-only on 1 and 2), and leaves the open ones as they are. A process
// started with them closed would otherwise hand them to the next files it opens
// (the window system's connection, a pipe), and a library's message on standard
// error would land in those. They are inherited, so a started program gets them
// too. main calls it before anything else; nothing the hub or its libraries run
// earlier keeps a file open. Should the null device be missing, a closed stream
// stays closed.
ClosedStreams mend_standard_streams();

// Starts the executable with its own folder as working folder, no arguments,
// the hub's environment and standard handles, and does not wait for it. The
// started program belongs to nobody: no zombie is left behind. Fails when the
// system refuses to start it (including a file it cannot execute).
Status<std::error_code> start_detached(const Path& executable);

// Hands a web address to the system's handler (xdg-open, with an argument
// vector, no shell) and waits until the handler has taken it. False when every
// way of opening it failed.
bool open_web_address(const std::string& address);

// Names the calling thread for debuggers and process lists (at most 15 bytes
// are kept).
void name_this_thread(const char* name);

// ---------------------------------------------------------------- shared libraries

// A shared library loaded into the process (LoadLibraryW). Once loaded it stays
// for the life of the process: nothing unloads it, so code and data taken from
// it never dangle, and loading the same file again gives the same library.
struct Library {
  void* native = nullptr;
};

// Loads the library file at `path` with every symbol bound at once, so a
// library that lacks one of its own dependencies fails here rather than when a
// call first reaches it. The failure carries the system loader's reason, for
// tests and diagnostics only.
Result<Library, std::string> load_library(const Path& path);

// The address of an exported symbol of the library (GetProcAddress); null when
// it exports no such name.
void* find_symbol(Library library, const char* name);

// The folder of the running program's own executable file (links resolved).
Result<Path, std::error_code> executable_folder();

// ---------------------------------------------------------------- data protection

// Protects a secret so that only the same user on the same computer can turn it
// back: AES-256-GCM under a key derived from a per-user key file (created on first
// use, see protection_key_file), this computer's machine id and the user id. The
// encoded form is "dp1:" and base64url (no padding) of nonce, ciphertext and tag; its
// ':' never occurs in a service token. None when no key can be had (no Local AppData
// folder, a key file that is not the user's own with mode 0600). A computer without
// a machine id (see machine_id_files) binds the key to the key file and the user id.
std::optional<std::string> protect_secret(std::string_view secret);
// Turns an encoded form of protect_secret back; none when it is not one, or was
// made by another user or on another computer, or was tampered with.
std::optional<std::string> unprotect_secret(std::string_view encoded);
// Whether the text has the encoded form's prefix.
bool looks_protected(std::string_view text);
// The per-user key file behind protect_secret (created on first use), for tests and
// diagnostics; none when there is no Local AppData folder.
std::optional<Path> protection_key_file();
// The files the machine id is read from, the first that holds one winning:
// /etc/machine-id, then /var/lib/dbus/machine-id. Tests point them elsewhere.
std::vector<Path> machine_id_files();
void set_machine_id_files(std::vector<Path> files);

}  // namespace vantorel::platform
