#pragma once
// One read of a folder for a walk over a whole tree: the names with what the folder entry
// says about them, and the folder's identity, so that a walk can tell a folder it has seen.

#include <cstdint>
#include <string>
#include <vector>

namespace ks::platform {

struct FolderEntry {
    std::string name;
    bool folder = false; // a real folder; a symbolic link is never one
};

struct FolderEntries {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::vector<FolderEntry> entries; // "." and ".." left out, in the file system's order
};

// False when path cannot be opened as a folder (missing, unreadable, or a symbolic link).
bool ReadFolderEntries(const std::string& path, FolderEntries& out);

} // namespace ks::platform
