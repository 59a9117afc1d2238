// For tools/bench/window-busy.sh: stores a login as a sign-in would, so that
// the hub started next resumes it and runs a refresh from its first frame.
//   store_login_tool <login> <token> <origin> <expires_at>
#include <cstdio>
#include <cstdlib>

#include "records/stored_login.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s <login> <token> <origin> <expires_at>\n", argv[0]);
    return 2;
  }
  const vantorel::Saved saved{argv[1], argv[2], argv[3], std::strtoll(argv[4], nullptr, 10)};
  if (!vantorel::save_session(saved)) {
    std::fprintf(stderr, "the login could not be stored\n");
    return 1;
  }
  return 0;
}
