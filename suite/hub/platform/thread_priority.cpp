#include "platform/thread_priority.h"

#include <sys/resource.h>
#include <unistd.h>

namespace vantorel::platform {

void lower_this_thread_priority() {
  // On Linux a thread's nice value is its own: the thread id names only it.
  (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19);
}

}  // namespace vantorel::platform
