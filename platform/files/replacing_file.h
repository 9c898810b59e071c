#pragma once
// Replacing a file whole or not at all. The new bytes go to an unnamed file in the target's
// folder (a hidden named one where the file system has no unnamed files), are synced to the
// disk, and take the target's name by a rename. A writer killed at any moment leaves the old
// bytes or the new ones, never a mix; at worst a hidden ".<name>.saving-XXXXXX" file, which
// the next save of the same target takes away (only once its writer is gone: each writer
// holds a lock on its file until the end).

#include <QIODevice>
#include <QString>
#include <memory>

namespace ks::platform {

class ReplacingFile {
public:
    // A symbolic link is followed: the file it names is replaced, the link stays.
    explicit ReplacingFile(const QString& path);
    ~ReplacingFile(); // an uncommitted write is thrown away
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // False when the temporary file cannot be made; see errorString().
    bool open();
    // Where the bytes go once open.
    QIODevice& device();
    // Puts the written bytes in the target's place. False, with the target untouched, when
    // anything failed on the way (the writes included).
    bool commit();

    // errno of the failure (0 when it had none) and its sentence: a failed write's as soon
    // as it failed.
    int errorCode() const;
    QString errorString() const;

private:
    void fail(int code, const QString& why = QString());
    void discard();

    QString m_path;      // the file replaced, links followed
    QByteArray m_folder; // native names
    QByteArray m_prefix; // ".<name>.saving-"
    QByteArray m_named;  // the temporary's name when it has one
    class Device;
    std::unique_ptr<Device> m_device;
    int m_fd = -1;
    int m_errorCode = 0;
    QString m_errorString;
};

} // namespace ks::platform
