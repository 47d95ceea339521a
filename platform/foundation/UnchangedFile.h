#pragma once
// Whether writing a file, or making a folder, would leave what is already there exactly as it
// is. Settings are written back at every start and quit, mostly unchanged, and the scratch
// folder's batch folders are made afresh at every start, mostly empty; a temporary, a sync and a
// rename per file, or a removal and a new folder, cost more than the rest of a start and change
// nothing but identities and times.
//
// A write changes nothing when the file already holds exactly the bytes, the write would
// succeed (its folder takes new entries from this process), and the replacement would be no
// different from it in any other way either: it is a regular file (not a link, which the write
// would replace by a file) with no second name, owned by the running user and by the group a
// new file gets in its folder, with the mode the write would give it (and no set-id bits), and
// with no extended attributes (no access list) in a folder that hands none down. A file that
// cannot be read is never taken as unchanged. A folder is as a new one would be made
// on the same terms: a real folder (not a link) of the running user and that group, with the
// mode asked for less the umask, and no extended attributes.

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>

#include "platform/foundation/FileWrite.h"
#include "platform/foundation/FolderAnchor.h"

namespace fb::file {

// `target` as resolvePath gave it for `path`.
bool writeWouldChangeNothing(const ResolvedPath& target, const std::string& path,
                             std::span<const std::uint8_t> bytes, const WritePolicy& policy);

// Whether the open folder `folderFd`, the entry of `parentFd`, is what mkdirat(parentFd, ...,
// mode) would make now (its contents aside).
bool folderIsAsMade(int parentFd, int folderFd, mode_t mode);

}  // namespace fb::file
