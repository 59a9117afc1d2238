// The network library's entry point and stamp, and what the client makes of a
// library that cannot be used: the network-unavailable message, and no request.
#include "api/network.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "api/client.h"
#include "api/messages.h"
#include "temp_folder.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempFolder;

const std::string kUnavailable(messages::network_unavailable);

TEST(NetworkLibrary, TheBuiltLibraryLoadsAndIsTheOneTestsLink) {
  auto stack = load_network_stack(testing::build_dir() / network_library_file);
  ASSERT_TRUE(stack) << stack.error();
  EXPECT_EQ(*stack, vantorel_network_stack());
  EXPECT_EQ((*stack)->abi, network_stack_abi);
}

// What the platform layer refuses to load is covered there; here, the files
// that load but are not this build's network library.
TEST(NetworkLibrary, UnusableLibrariesGiveTheNetworkUnavailableMessage) {
  TempFolder tmp;
  for (const fs::path& file : {tmp / network_library_file, fs::path(STUB_LIBRARY_PLAIN), fs::path(STUB_LIBRARY_STALE)}) {
    auto stack = load_network_stack(file);
    ASSERT_FALSE(stack) << file;
    EXPECT_EQ(stack.error(), kUnavailable) << file;
  }
}

// The client of every operation asks for the library; one that cannot be had
// fails that client alone, and the next client is made once it is back.
TEST(NetworkLibrary, ClientWithoutTheLibraryFailsWithItsMessageAndTheNextOneWorks) {
  TempFolder tmp;
  {
    ScopedEnv missing("VANTOREL_NETWORK_LIBRARY", (tmp / network_library_file).string());
    for (bool long_running : {false, true}) {
      auto client = create_client(long_running);
      ASSERT_FALSE(client);
      EXPECT_EQ(client.error(), kUnavailable);
    }
    ScopedEnv stale("VANTOREL_NETWORK_LIBRARY", STUB_LIBRARY_STALE);
    auto client = create_client(false);
    ASSERT_FALSE(client);
    EXPECT_EQ(client.error(), kUnavailable);
  }
  // A bad built-in setting is still told first: the library is not even looked for.
  {
    ScopedEnv missing("VANTOREL_NETWORK_LIBRARY", (tmp / network_library_file).string());
    ClientSettings s = ClientSettings::builtin();
    s.root_certificate_pem = "";
    auto client = create_client(false, s);
    ASSERT_FALSE(client);
    EXPECT_EQ(client.error(), std::string(messages::invalid_data));
  }
  auto client = create_client(false);
  ASSERT_TRUE(client) << client.error();
  EXPECT_NE(client->agent, nullptr);
}

}  // namespace
}  // namespace vantorel
