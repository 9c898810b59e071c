#include "thread_priority.h"

#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>

namespace ks::platform {

void LowerThisThreadsPriority()
{
    // Linux keeps a nice value per thread; the process's other threads keep theirs.
    const auto thread = static_cast<id_t>(gettid());
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, thread);
    if (errno == 0 && now < 5)
        setpriority(PRIO_PROCESS, thread, 5);
}

} // namespace ks::platform
