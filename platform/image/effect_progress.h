#pragma once
// How far an effect's pixel work has come, and whether its user called it off: written by the
// threads doing the work, read and cancelled from any other.

#include <atomic>

namespace ks::platform {

struct EffectProgress {
    std::atomic<bool> cancelled{false};
    std::atomic<int> permille{0}; // of the pass under way: an effect of two passes fills it twice
};

} // namespace ks::platform
