#pragma once
// For tests that need a permission fault while they run as root.

#include <QtGlobal>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// Root reads and writes past a file's permissions; this thread does not while one of these
// lives, so a permission fault shows as it does for a user. The tools it starts have their
// rights back, as they would. Without root it changes nothing.
class WithoutPermissionOverride {
public:
    WithoutPermissionOverride() { set(false); }
    ~WithoutPermissionOverride() { set(true); }
    WithoutPermissionOverride(const WithoutPermissionOverride&) = delete;
    WithoutPermissionOverride& operator=(const WithoutPermissionOverride&) = delete;

private:
    static void set(bool on)
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2]{};
        if (syscall(SYS_capget, &header, data) != 0)
            return;
        for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
            __user_cap_data_struct& word = data[cap / 32];
            const quint32 bit = 1u << (cap % 32);
            word.effective = on ? word.effective | (word.permitted & bit) : word.effective & ~bit;
        }
        syscall(SYS_capset, &header, data);
    }
};
