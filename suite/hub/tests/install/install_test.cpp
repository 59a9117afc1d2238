/*
 * Drives install_from_body end to end, with the package body served from memory into the fixture's
 * program folder, and checks the package and Content-Length rules. InstallTest feeds a MemoryBody
 * in fixed-size pieces and can make a read fail at a given offset. Results are observed through
 * the folder listing, the raw record and read_active_file. The failure cases check that nothing on
 * disk changes, and the replacement cases check which old build becomes previous and which build
 * folders remain.
 */
#include <gtest/gtest.h>

#include "body_streams.h"
#include "install/download.h"
#include "install/messages.h"
#include "install_fixture.h"
#include "zip_writer.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using testing::build_archive;
using testing::MemoryBody;
using testing::package_for;
using testing::ProgramFolderTest;
using testing::ZipEntry;

class InstallTest : public ProgramFolderTest {
 protected:
  // piece and fail_at go to MemoryBody; the "read failure" case below sets fail_at to half the
  // archive and expects download_interrupted.
  Status<std::string> install(const std::string& body, const Package& package, std::size_t piece = 16 * 1024,
                              std::optional<std::size_t> fail_at = {}) {
    MemoryBody stream(body, piece, fail_at);
    // The target folder follows package.product, so an install for another id lands in that
    // program's own folder.
    return install_from_body(folder(package.product), package, stream, progress_);
  }
  // The build folders of the program, by name.
  std::vector<std::string> builds(const std::string& id = "paint") const {
    std::vector<std::string> out;
    for (const auto& name : listing(id)) {
      if (name.starts_with("build-")) out.push_back(name);
    }
    return out;
  }
  // Shared by every install a test makes; bytes counts what the body delivered.
  InstallProgress progress_;
};

TEST_F(InstallTest, FirstInstallMakesTheBuildCurrent) {
  const std::string archive = build_archive();
  const Package package = package_for(archive, "paint", "1.2.3-rc.1+exp.7");
  // With 1000-byte pieces the body takes many reads, and progress must still add up to exactly the
  // archive size.
  const auto result = install(archive, package, 1000);
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(progress_.bytes.load(), archive.size());
  const auto names = listing();
  // Exactly three entries remain, sorting as active.json, the build folder, then install.lock, so
  // no temporary file is left behind.
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0], "active.json");
  // Size 12 is the "build-" prefix plus six characters.
  EXPECT_TRUE(is_build_folder_name(names[1]) && names[1].size() == 12) << names[1];
  EXPECT_EQ(names[2], "install.lock");
  EXPECT_EQ(record(), R"({"current":{"directory":")" + names[1] + R"(","version":"1.2.3-rc.1+exp.7"},"previous":null})");
  EXPECT_EQ(testing::read_file(folder() / names[1] / "data/readme.txt"), "readme");
  EXPECT_EQ(installed_version("paint"), "1.2.3-rc.1+exp.7");
}

TEST_F(InstallTest, FailuresLeaveTheProgramFolderAsItWas) {
  const std::string archive = build_archive();
  const Package package = package_for(archive);
  auto with_exe = [](const std::string& exe) {
    return testing::make_zip({ZipEntry::file("vantorel-paint.exe", exe)});
  };
  ZipEntry bad_crc = ZipEntry::file("vantorel-paint.exe", testing::windows_executable());
  bad_crc.crc = 7;
  struct Case {
    std::string label;
    std::string body;
    // When set, the package's declared size and digest come from this archive while a different
    // body is sent, which exercises the download checks; otherwise the body describes itself and
    // the failure comes from unpacking.
    std::optional<std::string> archive;  // the package's archive when not the body
    std::optional<std::size_t> fail_at;
    std::string_view message;
  };
  // A body longer than declared is invalid_build, while a short, empty or altered one is
  // digest_mismatch; a CRC error surfaces as write_failed.
  const std::vector<Case> cases = {
      {"one byte more", archive + "x", archive, {}, install_messages::invalid_build},
      {"a block more", archive + std::string(200'000, 'x'), archive, {}, install_messages::invalid_build},
      {"one byte less", archive.substr(0, archive.size() - 1), archive, {}, install_messages::digest_mismatch},
      {"nothing at all", "", archive, {}, install_messages::digest_mismatch},
      {"other bytes", std::string(archive.size(), 'z'), archive, {}, install_messages::digest_mismatch},
      {"read failure", archive, {}, archive.size() / 2, install_messages::download_interrupted},
      {"not a zip", std::string(1000, 'z'), {}, {}, install_messages::invalid_build},
      {"no executable", testing::make_zip({ZipEntry::file("readme.txt", "x")}), {}, {}, install_messages::invalid_build},
      {"empty archive", testing::make_zip({}), {}, {}, install_messages::invalid_build},
      {"32-bit executable", with_exe(testing::windows_executable(0, 0x014c)), {}, {}, install_messages::invalid_build},
      {"executable is a folder", testing::make_zip({ZipEntry::folder("vantorel-paint.exe/")}), {}, {},
       install_messages::invalid_build},
      {"hostile name", testing::make_zip({ZipEntry::file("vantorel-paint.exe", testing::windows_executable()),
                                          ZipEntry::file("../escape", "x")}),
       {}, {}, install_messages::invalid_build},
      {"CRC failure", testing::make_zip({bad_crc}), {}, {}, install_messages::write_failed},
  };
  auto run_all = [&](const std::string& situation) {
    // Each case must leave the listing and the record exactly as they were before it, with no
    // stray temporary or build folder.
    const std::vector<std::string> before = listing();
    const std::string record_before = record();
    for (const Case& c : cases) {
      const auto result = install(c.body, package_for(c.archive.value_or(c.body)), 16 * 1024, c.fail_at);
      ASSERT_FALSE(result) << situation << ": " << c.label;
      EXPECT_EQ(result.error(), c.message) << situation << ": " << c.label;
      EXPECT_EQ(listing(), before) << situation << ": " << c.label;
      EXPECT_EQ(record(), record_before) << situation << ": " << c.label;
    }
  };
  // A first install leaves a program folder with only its lock file.
  fs::create_directories(folder());
  // The lock file is made in advance because a successful lock leaves install.lock in the folder;
  // without it the first failing case would change the listing.
  testing::write_file(folder() / "install.lock", "");
  run_all("first install");
  ASSERT_TRUE(install(archive, package));
  run_all("over an installed build");
  // The failures did not disturb the build installed with package's version.
  EXPECT_EQ(installed_version("paint"), "1.2.3");
}

// The old record's current becomes the new previous when it is launchable, and otherwise its
// previous does. Other folders that record names are removed, while folders it does not name,
// links, and everything under a missing or damaged record are left alone.
TEST_F(InstallTest, TheRecordThatIsReplaced) {
  const std::string archive = build_archive();
  const Package package = package_for(archive, "paint", "3.0.0");
  // Array form: build-aaaaaa is current at 2.0.0 and build-bbbbbb is previous at 1.0.0.
  const std::string both = R"([["build-aaaaaa","2.0.0"],["build-bbbbbb","1.0.0"]])";
  struct Case {
    std::string label;
    std::string old_record;
    bool current_complete;
    std::optional<Build> expected_previous;
    std::vector<std::string> kept;  // old build folders still there afterwards
  };
  const std::vector<Case> cases = {
      {"current launchable", both, true, Build{"build-aaaaaa", "2.0.0"}, {"build-aaaaaa"}},
      {"only the previous launchable", both, false, Build{"build-bbbbbb", "1.0.0"}, {"build-bbbbbb"}},
      {"record missing", "", true, std::nullopt, {"build-aaaaaa", "build-bbbbbb"}},
      {"record damaged", R"({"current":["build-aaaaaa"]})", true, std::nullopt, {"build-aaaaaa", "build-bbbbbb"}},
      {"record names a link", R"([["build-linked","2.0.0"],["build-bbbbbb","1.0.0"]])", true,
       Build{"build-bbbbbb", "1.0.0"}, {"build-aaaaaa", "build-bbbbbb", "build-linked"}},
  };
  for (const Case& c : cases) {
    // Each case starts from an empty program folder.
    fs::remove_all(folder());
    // Without the executable, build-aaaaaa exists but is not launchable.
    make_build("build-aaaaaa", c.current_complete ? std::optional<std::string>("x") : std::nullopt);
    make_build("build-bbbbbb", "x");
    fs::create_directory_symlink(folder() / "build-aaaaaa", folder() / "build-linked");
    // An empty old_record means no record file at all, not an empty one.
    if (c.old_record.empty()) {
      fs::create_directories(folder());
    } else {
      write_record(c.old_record);
    }
    const auto result = install(archive, package);
    ASSERT_TRUE(result) << c.label << ": " << result.error();
    const auto selection = read_active_file(folder());
    ASSERT_TRUE(selection) << c.label;
    EXPECT_EQ(selection->current.version, "3.0.0") << c.label;
    EXPECT_EQ(selection->previous, c.expected_previous) << c.label;
    std::vector<std::string> expected = c.kept;
    expected.push_back(selection->current.directory);
    // The link is expected afterwards in every case, whether or not kept lists it.
    if (std::find(expected.begin(), expected.end(), "build-linked") == expected.end()) expected.push_back("build-linked");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(builds(), expected) << c.label;
  }
}

TEST_F(InstallTest, SecondInstallWhileTheLockIsHeld) {
  const std::string archive = build_archive();
  fs::create_directories(folder());
  auto held = acquire_install_lock(folder());
  ASSERT_TRUE(held);
  const auto result = install(archive, package_for(archive));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), install_messages::install_running);
  // The refusal comes before any download: only the lock file exists.
  EXPECT_EQ(listing(), std::vector<std::string>{"install.lock"});
  // Another program is not held up.
  const std::string other = build_archive("ortica");
  // A separate program folder has its own lock, so this install goes ahead.
  EXPECT_TRUE(install(other, package_for(other, "ortica")));
}

// check_package accepts sizes from 1 up to 2147483648 (2 GiB) inclusive, the exact "windows" and
// "x64", a lower-case ".zip" filename, a 64-digit lower-case hex digest, a url that is exactly the
// path for this product and digest, and a three-number version without leading letters or zeros.
// Every refusal is reported as invalid_build.
TEST(PackageChecks, RefusedBeforeAnyRequest) {
  const std::string digest(64, 'a');
  auto base = [&] {
    Package p;
    p.product = "paint";
    p.platform = "windows";
    p.architecture = "x64";
    p.version = "1.2.3";
    p.sha256 = digest;
    p.size = 1000;
    p.url = "/v2/packages/paint/windows/" + digest;
    p.filename = "paint.zip";
    return p;
  };
  struct Case {
    std::string label;
    void (*change)(Package&);
    bool ok;
  };
  const std::vector<Case> cases = {
      {"as offered", [](Package&) {}, true},
      {"size 2 GiB", [](Package& p) { p.size = 2147483648u; }, true},
      {"size 1", [](Package& p) { p.size = 1; }, true},
      {"size 0", [](Package& p) { p.size = 0; }, false},
      {"size 2 GiB + 1", [](Package& p) { p.size = 2147483649u; }, false},
      {"platform", [](Package& p) { p.platform = "Windows"; }, false},
      {"architecture", [](Package& p) { p.architecture = "arm64"; }, false},
      {"filename in capitals", [](Package& p) { p.filename = "paint.ZIP"; }, false},
      {"filename without .zip", [](Package& p) { p.filename = "paint.exe"; }, false},
      {"upper-case digest", [](Package& p) { p.sha256[5] = 'A', p.url = "/v2/packages/paint/windows/" + p.sha256; }, false},
      {"63 digits", [](Package& p) { p.sha256.pop_back(), p.url = "/v2/packages/paint/windows/" + p.sha256; }, false},
      {"65 digits", [](Package& p) { p.sha256 += "a", p.url = "/v2/packages/paint/windows/" + p.sha256; }, false},
      {"not hex", [](Package& p) { p.sha256[0] = 'g', p.url = "/v2/packages/paint/windows/" + p.sha256; }, false},
      {"url with a final slash", [](Package& p) { p.url += "/"; }, false},
      {"url of another program", [](Package& p) { p.url = "/v2/packages/photo/windows/" + p.sha256; }, false},
      {"url with an origin", [](Package& p) { p.url = "https://hub.vantorel.test" + p.url; }, false},
      {"two-number version", [](Package& p) { p.version = "1.2"; }, false},
      {"leading letter", [](Package& p) { p.version = "v1.2.3"; }, false},
      {"leading zero", [](Package& p) { p.version = "1.02.3"; }, false},
      {"pre-release and build", [](Package& p) { p.version = "1.2.3-beta.2+build.5"; }, true},
  };
  for (const Case& c : cases) {
    // Each case changes a fresh copy of base, so the changes never add up.
    Package p = base();
    c.change(p);
    const auto result = check_package(p);
    EXPECT_EQ(result.ok(), c.ok) << c.label;
    if (!result.ok()) {
      EXPECT_EQ(result.error(), install_messages::invalid_build) << c.label;
    }
  }
}

// An absent header is no mismatch; otherwise the value must be decimal digits, optionally after
// one leading plus, possibly with leading zeros, equal to size. "18446744073709551616" is one past
// UINT64_MAX and counts as a mismatch rather than wrapping to 0.
TEST(ContentLength, StatesTheSizeOrIsAMismatch) {
  Package p;
  p.size = 1234;
  const std::vector<std::pair<std::optional<std::string>, bool>> cases = {
      {std::nullopt, false}, {"1234", false},  {"+1234", false}, {"001234", false}, {"1235", true},
      {"1234 ", true},       {" 1234", true},  {"0x4d2", true},  {"4d2", true},    {"", true},
      {"+", true},           {"-1234", true},  {"+-1234", true}, {"++1234", true}, {"12 34", true},
      {"1234\t", true},      {"18446744073709551616", true},     {"99999999999999999999999", true},
  };
  for (const auto& [header, mismatch] : cases) {
    EXPECT_EQ(content_length_mismatch(header, p), mismatch) << header.value_or("(none)");
  }
  p.size = UINT64_MAX;
  // The largest 64-bit value still parses exactly and matches.
  EXPECT_FALSE(content_length_mismatch("18446744073709551615", p));
}

}  // namespace
}  // namespace vantorel
