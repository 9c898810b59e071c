/*
 * Converts file names between bytes and QString without losing bytes that are not UTF-8. It also
 * reads a folder's regular files, with their sizes and times, through one open descriptor.
 * sequenceLength and isKeptByte drive the two conversions, so a name from PathFromNative goes back
 * through NativePath to the same bytes. That lets names from fileNames() be passed straight to
 * stat(). FolderStat opens the folder once in its constructor, and both queries return nothing
 * when that open failed.
 */
#include "folder_stat.h"

#include <QFile>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ks::platform {
namespace {

qint64 milliseconds(const statx_timestamp& at)
{
    // Nanoseconds are truncated to whole milliseconds, e.g. 5 s and 999999999 ns gives 5999.
    return at.tv_sec * 1000 + at.tv_nsec / 1000000;
}

constexpr char16_t kKeptByte = 0xDC00; // + the byte, 0x80 to 0xFF

bool continues(uchar c)
{
    return (c & 0xC0) == 0x80;
}

// Length of the valid UTF-8 sequence at p (shortest form, no surrogates, up to U+10FFFF);
// 0 when the bytes there are not one.
qsizetype sequenceLength(const uchar* p, qsizetype left)
{
    const uchar c = p[0];
    if (c < 0x80)
        return 1;
    qsizetype length = 0;
    uchar low = 0x80;
    uchar high = 0xBF;
    // C0, C1, F5 to FF and lone continuation bytes match no branch here, so they return 0.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        // The second byte's range is narrowed to reject overlong forms (E0, F0), UTF-16 surrogates
        // (ED) and values above U+10FFFF (F4); any other lead byte allows 80 to BF.
        low = c == 0xE0 ? 0xA0 : 0x80;
        high = c == 0xED ? 0x9F : 0xBF;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        low = c == 0xF0 ? 0x90 : 0x80;
        high = c == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // left is tested first, so a sequence cut off by the end of the name is rejected without
    // reading past it.
    if (left < length || p[1] < low || p[1] > high)
        return 0;
    for (qsizetype i = 2; i < length; ++i) {
        if (!continues(p[i]))
            return 0;
    }
    return length;
}

bool isKeptByte(const QString& text, qsizetype i)
{
    const char16_t c = text.at(i).unicode();
    // A low surrogate right after a high one is half of a real pair, not a kept byte.
    return c >= kKeptByte + 0x80 && c <= kKeptByte + 0xFF &&
           (i == 0 || !text.at(i - 1).isHighSurrogate());
}

} // namespace

QString PathFromNative(const QByteArray& bytes)
{
    // Valid names are decoded in one call; the loop below runs only for names with at least one
    // bad byte.
    if (QByteArrayView(bytes).isValidUtf8())
        return QString::fromUtf8(bytes);
    QString text;
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype size = bytes.size();
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < size;) {
        const qsizetype length = sequenceLength(p + i, size - i);
        if (length > 0) {
            i += length;
            continue;
        }
        // Valid runs are decoded together. Each bad byte becomes U+DC00 plus the byte, and it is
        // always 0x80 or above because ASCII bytes are valid. Example: 61 E9 62 gives a, U+DCE9,
        // b.
        text += QString::fromUtf8(bytes.constData() + runStart, i - runStart);
        text += QChar(char16_t(kKeptByte + p[i]));
        runStart = ++i;
    }
    text += QString::fromUtf8(bytes.constData() + runStart, size - runStart);
    return text;
}

QByteArray NativePath(const QString& path)
{
    QByteArray bytes;
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (!isKeptByte(path, i))
            continue;
        bytes += QStringView(path).mid(runStart, i - runStart).toUtf8();
        bytes += char(path.at(i).unicode() - kKeptByte);
        runStart = i + 1;
    }
    // With no kept byte, the path is encoded whole by QFile::encodeName.
    if (runStart == 0)
        return QFile::encodeName(path);
    return bytes + QStringView(path).mid(runStart).toUtf8();
}

QString ReadableName(const QString& name)
{
    QString shown = name;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (isKeptByte(name, i)) {
            const char16_t byte = name.at(i).unicode() - kKeptByte;
            // Characters are swapped one for one, so shown keeps name's length and indices. Bytes
            // 0x80 to 0x9F are C1 control codes in Latin-1 and show as U+FFFD.
            shown[i] = byte >= 0xA0 ? QChar(byte) : QChar(QChar::ReplacementCharacter);
        }
    }
    return shown;
}

FolderStat::FolderStat(const QString& folder)
{
    // A failed open leaves m_fd at -1, which isOpen() reports.
    m_fd = ::open(NativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

FolderStat::~FolderStat()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QStringList FolderStat::fileNames() const
{
    QStringList names;
    if (m_fd < 0)
        return names;
    // fdopendir takes the descriptor over; read through a duplicate so ours stays open.
    const int reading = ::dup(m_fd);
    DIR* folder = reading >= 0 ? ::fdopendir(reading) : nullptr;
    if (!folder) {
        if (reading >= 0)
            ::close(reading);
        return names;
    }
    ::rewinddir(folder);
    while (const dirent* entry = ::readdir(folder)) {
        // A leading dot skips ".", ".." and hidden names alike.
        if (entry->d_name[0] == '.')
            continue;
        bool regular = entry->d_type == DT_REG;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            // Flags of 0 follow the link, so a link to a regular file counts and a broken link
            // does not.
            regular = ::fstatat(m_fd, entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
        }
        if (regular)
            names << PathFromNative(QByteArray(entry->d_name));
    }
    ::closedir(folder);
    return names;
}

bool FolderStat::stat(const QString& name, FileStat& out) const
{
    if (m_fd < 0)
        return false;
    struct statx info {};
    const unsigned mask = STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_ATIME | STATX_BTIME;
    // The name is resolved relative to the open folder and links are followed. Anything other than
    // a regular file returns false, with out left untouched.
    if (::statx(m_fd, NativePath(name).constData(), AT_STATX_SYNC_AS_STAT, mask, &info) != 0 ||
        !S_ISREG(info.stx_mode))
        return false;
    out.size = static_cast<qint64>(info.stx_size);
    out.writtenMs = milliseconds(info.stx_mtime);
    out.accessedMs = milliseconds(info.stx_atime);
    // The birth time is used only when the returned mask includes STATX_BTIME; otherwise createdMs
    // is 0.
    out.hasCreated = (info.stx_mask & STATX_BTIME) != 0;
    out.createdMs = out.hasCreated ? milliseconds(info.stx_btime) : 0;
    return true;
}

} // namespace ks::platform
