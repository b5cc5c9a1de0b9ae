// The processor time a thread has used: the measure of a budget that a busy
// machine must not make a good input fail, and that a costly input passes
// on any machine.
#pragma once

#include <cstdint>

namespace platform::process {

// Milliseconds of processor time the calling thread has used; 0 when the
// system cannot tell.
std::int64_t ThreadCpuMilliseconds();

}  // namespace platform::process
