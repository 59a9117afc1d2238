#pragma once
// Thread priority, for work that may wait for what other threads leave.
namespace vantorel::platform {

// Runs the calling thread, from now on, at the lowest priority of ordinary
// threads (on Linux its nice value 19; Windows: THREAD_PRIORITY_LOWEST), so
// that it takes only processor time the process's other threads leave. A
// refusal by the system is ignored: the thread then runs as before.
void lower_this_thread_priority();

}  // namespace vantorel::platform
