#pragma once
// Locks on files that the kernel holds (flock): a lock ends with the process that holds it,
// however that process ends, so a killed writer never keeps the next one waiting.

#include <QString>

namespace ks::platform {

class ExclusiveFileLock {
public:
    explicit ExclusiveFileLock(const QString& path);
    ~ExclusiveFileLock();
    ExclusiveFileLock(const ExclusiveFileLock&) = delete;
    ExclusiveFileLock& operator=(const ExclusiveFileLock&) = delete;

    enum class Result {
        Locked,
        Busy,     // another live process held it for the whole time allowed
        Unusable, // the lock file cannot be made, or something that is not a file stands there
    };
    // Creates the lock file when missing and waits at most timeoutMs for the lock.
    Result lock(int timeoutMs);
    // Removes the lock file and frees the lock.
    void unlock();

private:
    QString m_path;
    int m_fd = -1;
};

// A QLockFile whose holder was killed can stay behind, empty or half written, and is only
// taken over by its age. A live holder keeps a kernel lock on it; without one it is removed.
// Call only while no live process of ours can be creating it. False when something that is
// not a regular file stands at path.
bool RemoveAbandonedLockFile(const QString& path);

} // namespace ks::platform
