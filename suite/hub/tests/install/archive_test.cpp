/*
 * Tests extract_build and its helpers on zip archives built in memory by make_zip. Each fixture
 * test writes the bytes to a.zip in a temporary folder and extracts into an empty "build" folder
 * beside it. It then checks either the unpacked tree or the refusal, whose message Outcome names:
 * check means invalid_build, raised for a refused name, type, method, size or count, or an
 * unreadable archive; write means write_failed, raised for CRC mismatches, conflicts on disk,
 * links and a missing archive file. is_acceptable_name_component, check_windows_executable and
 * find_executable are also tested directly, on fixed tables of inputs.
 */
#include "install/archive.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "install/messages.h"
#include "temp_folder.h"
#include "zip_writer.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using testing::make_zip;
using testing::ZipEntry;

// ok expects success; check and write each name the single message the failure must carry.
enum class Outcome { ok, check, write };

// Callers pass only check or write here, so every value other than check maps to write_failed.
std::string_view message_of(Outcome o) {
  return o == Outcome::check ? install_messages::invalid_build : install_messages::write_failed;
}

// Each test gets its own TempFolder, and SetUp creates the build folder inside it, so
// extract_build always starts from an existing, empty folder.
class ArchiveTest : public ::testing::Test {
 protected:
  fs::path build() const { return tmp_ / "build"; }
  void SetUp() override { fs::create_directory(build()); }
  // An empty build folder again, for the next archive of the same test.
  void empty_build() const {
    // Removing and recreating the folder drops whatever the previous archive unpacked, so later
    // fs::is_empty and fs::exists checks see only the current archive's effect.
    fs::remove_all(build());
    fs::create_directory(build());
  }

  // Every call overwrites the same a.zip, so one test can extract several archives in turn;
  // default limits are the real ones.
  Status<std::string> extract(const std::string& zip_bytes, const ExtractLimits& limits = {}) {
    testing::write_file(tmp_ / "a.zip", zip_bytes);
    return extract_build(tmp_ / "a.zip", build(), limits);
  }
  // The ASSERT only leaves this helper, not the test, so a wrong success skips the message
  // comparison and the test still goes on to its next case.
  void expect(Outcome outcome, const Status<std::string>& result, const std::string& label) {
    if (outcome == Outcome::ok) {
      EXPECT_TRUE(result.ok()) << label << ": " << (result.ok() ? "" : result.error());
    } else {
      ASSERT_FALSE(result.ok()) << label;
      EXPECT_EQ(result.error(), message_of(outcome)) << label;
    }
  }

  testing::TempFolder tmp_;
};

// Mixes a folder, a stored file, a 300,003-byte deflated file, a file with Unix mode bits and a
// non-ASCII name, then checks contents and that execute permission follows the recorded mode
// rather than the name.
TEST_F(ArchiveTest, UnpacksStoredAndDeflatedFilesAndFolders) {
  ZipEntry deflated = ZipEntry::file("bin/data/big.txt", std::string(300'000, 'x') + "end");
  deflated.method = 8;
  ZipEntry tool = ZipEntry::file("bin/tool", "#!/bin/sh\n");
  // Octal 0100755 is a regular file with rwxr-xr-x; zip keeps Unix modes in the upper 16 bits of
  // the external attributes, hence the shift. The .exe entry carries no such mode and gets no
  // owner execute bit.
  tool.external = 0100755u << 16;
  auto result = extract(make_zip({ZipEntry::folder("docs/"), ZipEntry::file("vantorel-paint.exe", "MZ"),
                                  deflated, tool, ZipEntry::file("Ünïcödé и кириллица.txt", "u")}));
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_TRUE(fs::is_directory(build() / "docs"));
  EXPECT_EQ(testing::read_file(build() / "vantorel-paint.exe"), "MZ");
  EXPECT_EQ(testing::read_file(build() / "bin/data/big.txt"), std::string(300'000, 'x') + "end");
  EXPECT_EQ(testing::read_file(build() / "Ünïcödé и кириллица.txt"), "u");
  EXPECT_NE(fs::status(build() / "bin/tool").permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_EQ(fs::status(build() / "vantorel-paint.exe").permissions() & fs::perms::owner_exec, fs::perms::none);
}

TEST_F(ArchiveTest, RefusesHostileEntries) {
  // Copies an entry, applies one change to it, and returns it, so each table row stays a single
  // expression.
  auto with = [](ZipEntry e, auto change) {
    change(e);
    return e;
  };
  auto file = [](std::string name) { return ZipEntry::file(std::move(name), "data"); };
  struct Case {
    std::string label;
    ZipEntry entry;
    Outcome outcome;
  };
  // Every row is a one-entry archive. The stored data is the 4-byte "data", so declared sizes of 5
  // and 3 are off by one either way. Unix types are set through the mode in the external
  // attributes, the reparse point through attribute 0x400 with host 0, encryption through flag bit
  // 0, and bzip2 and LZMA through methods 12 and 14. Only the CRC rows expect write_failed; the
  // last three show that a plain file passes whatever host or type field it records.
  const std::vector<Case> cases = {
      {"traversal", file("../evil"), Outcome::check},
      {"inner traversal", file("a/../../evil"), Outcome::check},
      {"dot component", file("a/./b"), Outcome::check},
      {"absolute", file("/etc/evil"), Outcome::check},
      {"empty component", file("a//b"), Outcome::check},
      {"empty name", file(""), Outcome::check},
      {"root folder", ZipEntry::folder("/"), Outcome::check},
      {"two slashes at the end", ZipEntry::folder("a//"), Outcome::check},
      {"drive letter", file("C:/evil"), Outcome::check},
      {"drive relative", file("C:evil"), Outcome::check},
      {"stream name", file("a.txt:stream"), Outcome::check},
      {"backslash", file("a\\b"), Outcome::check},
      {"backslash traversal", file("..\\evil"), Outcome::check},
      {"trailing blank", file("a /b"), Outcome::check},
      {"trailing dot", file("a."), Outcome::check},
      {"reserved device", file("sub/CON"), Outcome::check},
      {"reserved with extension", file("nul.tar.gz"), Outcome::check},
      {"reserved folder", ZipEntry::folder("Aux/"), Outcome::check},
      {"not UTF-8", file("caf\xe9.txt"), Outcome::check},
      {"overlong UTF-8", file("\xc0\xaf"), Outcome::check},
      {"control character", file("a\x01"), Outcome::check},
      {"NUL inside the name", file(std::string("vantorel-paint.exe\0.txt", 23)), Outcome::check},
      {"unix symlink", with(file("link"), [](ZipEntry& e) { e.external = 0120777u << 16; }), Outcome::check},
      {"unix fifo", with(file("fifo"), [](ZipEntry& e) { e.external = 0010644u << 16; }), Outcome::check},
      {"unix device", with(file("dev"), [](ZipEntry& e) { e.external = 0020644u << 16; }), Outcome::check},
      {"windows reparse point", with(file("junction"), [](ZipEntry& e) { e.host = 0, e.external = 0x400; }),
       Outcome::check},
      {"encrypted flag", with(file("secret"), [](ZipEntry& e) { e.flags = 1; }), Outcome::check},
      {"bzip2", with(file("b.bz2"), [](ZipEntry& e) { e.method = 12; }), Outcome::check},
      {"lzma", with(file("b.lz"), [](ZipEntry& e) { e.method = 14; }), Outcome::check},
      {"declared one byte more, stored", with(file("f"), [](ZipEntry& e) { e.declared = 5; }), Outcome::check},
      {"declared one byte less, stored", with(file("f"), [](ZipEntry& e) { e.declared = 3; }), Outcome::check},
      {"declared one byte more, deflated",
       with(file("f"), [](ZipEntry& e) { e.method = 8, e.declared = 5; }), Outcome::check},
      {"declared one byte less, deflated",
       with(file("f"), [](ZipEntry& e) { e.method = 8, e.declared = 3; }), Outcome::check},
      {"CRC mismatch, stored", with(file("f"), [](ZipEntry& e) { e.crc = 1; }), Outcome::write},
      {"CRC mismatch, deflated", with(file("f"), [](ZipEntry& e) { e.method = 8, e.crc = 1; }), Outcome::write},
      {"plain unix file", file("fine.txt"), Outcome::ok},
      {"plain dos file", with(file("fine.txt"), [](ZipEntry& e) { e.host = 0; }), Outcome::ok},
      {"no recorded type", with(file("fine.txt"), [](ZipEntry& e) { e.external = 0; }), Outcome::ok},
  };
  // Each row gets an emptied build folder and passes its label, so a failure names its case.
  for (const Case& c : cases) {
    empty_build();
    expect(c.outcome, extract(make_zip({c.entry})), c.label);
  }
}

// The refused names cover empty and dot names, a trailing dot or blank, reserved punctuation,
// control bytes, and reserved device stems in any letter case, with or without an extension, even
// when blanks follow the stem. The accepted names show that a leading blank, port number 0 or a
// two-digit number, and longer words built on a reserved stem are not treated as devices.
TEST(ArchiveNames, ComponentRule) {
  const std::vector<std::string> refused = {
      "", ".", "..", "a.", "a ", "a\\b", "a:b", "a<b", "a>b", "a\"b", "a|b", "a?b", "a*b",
      std::string("a\0b", 3), "a\x1f", "a\x7f", "a\xc2\x85" "b", "a\xc2\x9f",
      "CON", "con", "Con.txt", "PRN.a.b", "aux", "NUL", "nul.tar.gz", "CONIN$", "conin$.x", "CONOUT$", "coNOut$.log",
      "CON .txt", "NUL\t.txt" /* a control character anyway */, "AUX\xc2\xa0.txt", "PRN\xe3\x80\x80.txt",
      "CON\xe2\x80\x8a.txt", "lpt1\xe2\x80\xaf", "COM1", "com9.txt", "LPT5", "lpt9.log",
      "COM\xc2\xb9", "com\xc2\xb2.txt", "LPT\xc2\xb3", "COM1 .x",
  };
  const std::vector<std::string> accepted = {
      "a", "vantorel-paint.exe", ".hidden", "a.b.c", " CON", " con.txt", "COM0", "LPT0.txt", "COM10", "LPT12",
      "COMA", "COM\xc2\xb4", "COM\xe2\x81\xb4" /* superscript four */, "CONSOLE", "NULL", "AUXILIARY.txt",
      "PRNT", "CONIN", "CON_", "CONx.txt", "кириллица", "a b", "a\xe2\x80\x8a" "b",
  };
  for (const std::string& name : refused) EXPECT_FALSE(is_acceptable_name_component(name)) << name;
  for (const std::string& name : accepted) EXPECT_TRUE(is_acceptable_name_component(name)) << name;
}

// The limit is 20,000 entries: 19,998 repeated "d/" folders plus two files make exactly 20,000,
// and the same archive with one more file is refused.
TEST_F(ArchiveTest, EntryLimitCountsEveryEntry) {
  // Repeated names keep the disk work small; every entry still counts.
  std::vector<ZipEntry> entries;
  for (int i = 0; i < 19'998; ++i) entries.push_back(ZipEntry::folder("d/"));
  // Reading back the last two files shows that entries after the repeated folders are still
  // unpacked, and that "d/f" lands in the folder those entries made.
  entries.push_back(ZipEntry::file("d/f", "19,999th"));
  entries.push_back(ZipEntry::file("last", "20,000th"));
  expect(Outcome::ok, extract(make_zip(entries)), "20,000 entries");
  EXPECT_EQ(testing::read_file(build() / "last"), "20,000th");
  EXPECT_EQ(testing::read_file(build() / "d/f"), "19,999th");

  empty_build();
  entries.push_back(ZipEntry::file("one-more", ""));
  expect(Outcome::check, extract(make_zip(entries)), "20,001 entries");
  // The folder is still empty after the refusal, so the count fails the archive before any entry
  // is written.
  EXPECT_TRUE(fs::is_empty(build()));
}

// A name of exactly `length` bytes made of components of at most 200 bytes
// (the per-component limit of the file systems involved is 255).
std::string long_name(std::size_t length, char last = 'l') {
  std::string name;
  while (name.size() + 201 < length) name += std::string(200, 'n') + "/";
  // For length 4,096, whole 201-byte chunks are added while the name plus one more chunk stays
  // under the length: 20 chunks give 4,020 bytes, and the last component is 76 bytes of `last`.
  // For 4,097 it is 77 bytes.
  return name + std::string(length - name.size(), last);
}

// Reads a file below `root` by walking its components, or "folder" when the
// last component's parent exists but the file does not.
std::string read_nested(const fs::path& root, const std::string& name) {
  // Opens each folder relative to the previous descriptor and closes the parent before going on,
  // so no full path beyond the system's path limit is ever passed to the kernel.
  int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
  std::size_t start = 0;
  for (std::size_t slash; (slash = name.find('/', start)) != std::string::npos; start = slash + 1) {
    const int next = ::openat(fd, name.substr(start, slash - start).c_str(), O_RDONLY | O_DIRECTORY);
    ::close(fd);
    if (next < 0) return "missing folder";
    fd = next;
  }
  const int file = ::openat(fd, name.substr(start).c_str(), O_RDONLY);
  ::close(fd);
  // The caller appends "probe", a file no entry made, to a folder entry, so "folder" here shows
  // the whole folder chain exists.
  if (file < 0) return "folder";
  // At most 64 bytes are read, enough for the short contents compared; a failed read gives an
  // empty string.
  std::string out(64, '\0');
  const ssize_t n = ::read(file, out.data(), out.size());
  ::close(file);
  out.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
  return out;
}

TEST_F(ArchiveTest, NameLengthLimit) {
  const std::string name = long_name(4'096);
  ASSERT_EQ(name.size(), 4'096u);
  const std::string folder = long_name(4'096, 'f') + "/";
  // The folder entry is 4,096 bytes plus its trailing slash and is still accepted, while the
  // 4,097-byte file name below is refused.
  expect(Outcome::ok, extract(make_zip({ZipEntry::file(name, "deep"), ZipEntry::folder(folder)})), "4,096 bytes");
  // Longer than the system's path limit once joined to the build folder: walk there instead.
  EXPECT_EQ(read_nested(build(), name), "deep");
  EXPECT_EQ(read_nested(build(), folder + "probe"), "folder");
  expect(Outcome::check, extract(make_zip({ZipEntry::file(long_name(4'097), "x")})), "4,097 bytes");
}

TEST_F(ArchiveTest, SizeBudgetCountsFilesOnly) {
  // Folders count nothing: 5 + 5 bytes of files around "d/" reach the 10-byte budget exactly,
  // while 4 + 4 + 3 = 11 go over it at "c".
  const ExtractLimits limits{.size_budget = 10};
  expect(Outcome::ok,
         extract(make_zip({ZipEntry::file("a", "12345"), ZipEntry::folder("d/"), ZipEntry::file("b", "12345")}),
                 limits),
         "exactly the budget");
  empty_build();
  expect(Outcome::check,
         extract(make_zip({ZipEntry::file("a", "1234"), ZipEntry::file("b", "1234"), ZipEntry::file("c", "123")}),
                 limits),
         "over the budget");
  // Files unpacked before the entry that overflows the budget stay in place; "c" itself is never
  // created.
  EXPECT_TRUE(fs::exists(build() / "b"));
  EXPECT_FALSE(fs::exists(build() / "c"));
  // The default budget is 4 GiB: a single entry declaring more is refused before its data is read.
  ZipEntry huge = ZipEntry::file("huge", "");
  // Each entry declares 4,294,967,295 bytes, together 8,589,934,590, over the 4,294,967,296-byte
  // default, and "huge2" is never created.
  huge.declared = 0xFFFFFFFF;
  ZipEntry second = huge;
  second.name = "huge2";
  expect(Outcome::check, extract(make_zip({huge, second})), "two entries over 4 GiB");
  EXPECT_FALSE(fs::exists(build() / "huge2"));
}

TEST_F(ArchiveTest, LaterDuplicateReplacesEarlierFile) {
  expect(Outcome::ok, extract(make_zip({ZipEntry::file("a.txt", "first, longer"), ZipEntry::file("a.txt", "2nd")})),
         "duplicate");
  // "2nd" read back alone shows the earlier, longer file was replaced whole; an in-place overwrite
  // would leave "2ndst, longer".
  EXPECT_EQ(testing::read_file(build() / "a.txt"), "2nd");
}

TEST_F(ArchiveTest, FilesystemConflictsAreWriteFailures) {
  // Both names are acceptable on their own, so the clash only shows when writing, and it is
  // reported as write_failed, not invalid_build.
  expect(Outcome::write, extract(make_zip({ZipEntry::file("x", "file"), ZipEntry::file("x/y", "under a file")})),
         "file as parent");
  empty_build();
  expect(Outcome::write, extract(make_zip({ZipEntry::folder("x/"), ZipEntry::file("x", "over a folder")})),
         "file over folder");
}

TEST_F(ArchiveTest, NeverWritesThroughALinkInTheBuildFolder) {
  testing::TempFolder outside;
  // Links placed in the build folder before extraction point outside it: one as a parent folder,
  // and one as a dangling link where a file would go.
  fs::create_directory_symlink(outside.path(), build() / "linked");
  expect(Outcome::write, extract(make_zip({ZipEntry::file("linked/x", "escape")})), "link as parent");
  fs::create_symlink(outside / "target", build() / "file-link");
  expect(Outcome::write, extract(make_zip({ZipEntry::file("file-link", "escape")})), "link as file");
  // Both refusals leave the outside folder empty, so neither link was followed.
  EXPECT_TRUE(fs::is_empty(outside.path()));
}

TEST_F(ArchiveTest, ArchiveFileProblems) {
  // An archive with no entries succeeds and creates nothing. Text that is not a zip and a zip with
  // its last ten bytes cut are both refused as invalid builds.
  expect(Outcome::ok, extract(make_zip({})), "no entries");
  EXPECT_TRUE(fs::is_empty(build()));
  expect(Outcome::check, extract("this is not a zip archive at all"), "not a zip");
  std::string cut = make_zip({ZipEntry::file("a", "data")});
  cut.resize(cut.size() - 10);
  expect(Outcome::check, extract(cut), "cut directory");
  // An archive file that does not exist is a write failure, not an invalid build.
  expect(Outcome::write, extract_build(tmp_ / "missing.zip", build()), "missing file");
}

TEST(ExecutableCheck, HeaderRule) {
  testing::TempFolder tmp;
  struct Case {
    std::string label;
    std::string bytes;
    bool ok;
  };
  std::string far_offset = testing::windows_executable();
  // Byte 60 starts the DOS header's four-byte offset of the PE header; raising its low byte to
  // 0xF0 makes it point beyond the file.
  far_offset[60] = static_cast<char>(0xF0);  // points past the end
  std::string no_mz = testing::windows_executable();
  no_mz[0] = 'Z';
  // Only the x86-64 machine type is accepted; other machine types, files too short to hold the
  // headers, a bad offset, a missing MZ and an empty file are refused.
  const std::vector<Case> cases = {
      {"x86-64", testing::windows_executable(100), true},
      {"x86-64, headers only", testing::windows_executable(), true},
      {"32-bit x86", testing::windows_executable(0, 0x014c), false},
      {"Arm64", testing::windows_executable(0, 0xAA64), false},
      {"63 bytes", testing::windows_executable().substr(0, 63), false},
      {"header cut short", testing::windows_executable().substr(0, 69), false},
      {"offset past the end", far_offset, false},
      {"no MZ", no_mz, false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    testing::write_file(tmp / "f.exe", c.bytes);
    const auto result = check_windows_executable(tmp / "f.exe", "windows");
    EXPECT_EQ(result.ok(), c.ok) << c.label;
    // Every refusal must carry invalid_build, whatever the reason.
    if (!result.ok()) {
      EXPECT_EQ(result.error(), install_messages::invalid_build) << c.label;
    }
  }
  // A sound executable, so only the platform can make these fail.
  testing::write_file(tmp / "f.exe", testing::windows_executable());
  // The target platform is checked as well: an acceptable file fails for "linux" and "macos", and
  // a missing file fails for "windows".
  EXPECT_FALSE(check_windows_executable(tmp / "f.exe", "linux").ok());
  EXPECT_FALSE(check_windows_executable(tmp / "f.exe", "macos").ok());
  EXPECT_FALSE(check_windows_executable(tmp / "missing.exe", "windows").ok());
}

TEST(FindExecutable, OnlyARealFileOfTheProgramsName) {
  testing::TempFolder tmp;
  testing::write_file(tmp / "vantorel-paint.exe", "x");
  testing::write_file(tmp / "ortica.exe", "x");
  // "paint" resolves to vantorel-paint.exe but "ortica" to plain ortica.exe, so the file name
  // depends on the product. A product with no file present yields nullopt.
  EXPECT_EQ(find_executable(tmp.path(), "paint", "windows"), tmp / "vantorel-paint.exe");
  EXPECT_EQ(find_executable(tmp.path(), "ortica", "windows"), tmp / "ortica.exe");
  EXPECT_EQ(find_executable(tmp.path(), "tessaly", "windows"), std::nullopt);
  EXPECT_EQ(find_executable(tmp.path(), "nosuch", "windows"), std::nullopt);
  // A folder with the program's name and a symlink to a real executable are both rejected; only a
  // regular file counts.
  fs::create_directory(tmp / "vantorel-photo.exe");
  EXPECT_EQ(find_executable(tmp.path(), "photo", "windows"), std::nullopt);
  fs::create_symlink(tmp / "vantorel-paint.exe", tmp / "vantorel-vector.exe");
  EXPECT_EQ(find_executable(tmp.path(), "vector", "windows"), std::nullopt);
}

}  // namespace
}  // namespace vantorel
