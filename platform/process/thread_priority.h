#pragma once
// Background work that should not slow what the user is waiting for.

namespace ks::platform {

// The calling thread gives way to the process's other threads when the processor is short
// (a nice of 5; it still gets a fair part). Raising it back needs privilege, so only a thread
// that runs nothing else should call this.
void LowerThisThreadsPriority();

} // namespace ks::platform
