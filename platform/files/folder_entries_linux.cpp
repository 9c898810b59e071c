#include "folder_entries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ks::platform {

bool ReadFolderEntries(const std::string& path, FolderEntries& out)
{
    out.entries.clear();
    // O_NOFOLLOW: a link to a folder is not entered, so a tree with a link to its own top
    // cannot send a walk round in circles.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat self {};
    if (::fstat(fd, &self) != 0) {
        ::close(fd);
        return false;
    }
    out.device = self.st_dev;
    out.inode = self.st_ino;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        bool folder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            // Some file systems leave the type out of the entry.
            struct stat info {};
            folder = ::fstatat(fd, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
        }
        out.entries.push_back({name, folder});
    }
    ::closedir(dir);
    return true;
}

} // namespace ks::platform
