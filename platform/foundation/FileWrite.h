#pragma once
// Writing files so that nothing half written is ever seen under a final name.
//
// An atomic write puts the bytes into a fresh temporary file in the target's own folder (so that
// the rename stays on one file system), with a name nobody can plant (exclusive create, links
// not followed), and renames it into place once complete: a reader sees the old file or the
// new one, never a part, and a failure leaves the old file as it was and no temporary behind.
// The process's umask is never changed: a new file's mode is given to the kernel, which applies
// the umask (or the folder's default ACL) itself.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/foundation/Status.h"
#include "platform/foundation/UniqueFd.h"

namespace fb::file {

// Writes every byte, going on after short writes and interruptions. A write that makes no
// progress is a full disk.
Status writeAll(int fd, const void* data, std::size_t length);

struct WritePolicy {
  // The mode a new file is created with, less the umask.
  mode_t newFileMode = 0666;
  // Whether a regular file being replaced passes its own permission bits on (a link being
  // replaced does not: what it points to is none of the writer's business).
  bool keepReplacedMode = true;
  // Whether the data reach the disk before the rename (settings, saved pages); scratch files
  // that a crash makes worthless anyway skip it.
  bool sync = true;
  // Whether an existing file at the target is replaced; without it the target name is claimed
  // only if it is free (Exists otherwise) and an existing file is never touched.
  bool replace = true;
  // Whether a file that the write would leave exactly as it is (the same bytes, and nothing
  // else about it that the replacement would change: UnchangedFile.h) is left alone: no
  // temporary, no sync, no rename. For settings, written back at every start and quit.
  bool leaveUnchanged = false;
};

// A private file beside the target of an atomic write, for writers that produce their bytes in
// parts. commit() syncs it (as the policy says) and puts it into place. Destroyed without a
// commit, it removes its temporary file; after a failed write() or commit() it is gone already.
class AtomicFile {
 public:
  AtomicFile() = default;
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  Status open(const std::string& path, const WritePolicy& policy = {});
  Status write(const void* data, std::size_t length);
  Status commit();
  // Like commit() without replacing: the file claims the target name only if it is free; when
  // it is taken, `nextName` gives the next name to try (in the same folder; "" gives up, which
  // ends in Exists). path() is then where the file went.
  using NextName = std::string (*)(void* context, const std::string& taken);
  Status claim(NextName nextName, void* context);
  // Removes the temporary file now; the target is left as it was.
  void discard();

  const std::string& temporaryPath() const { return temp_; }
  const std::string& path() const { return path_; }

 private:
  Status place(NextName nextName, void* context, bool replace);

  int dirFd() const;

  // The full paths, and the folder holding them with the names in it (the folder's descriptor
  // when the path lies in an anchored folder, see FolderAnchor.h).
  std::string path_, temp_;
  UniqueFd dir_;
  std::string name_, tempName_;
  bool anchored_ = false;
  WritePolicy policy_;
  UniqueFd fd_;
};

// The whole of `bytes` written to `path` atomically, as the policy says (with leaveUnchanged,
// a file already in place counts as written).
Status writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                           const WritePolicy& policy = {});
Status writeFileAtomically(const std::string& path, std::string_view bytes,
                           const WritePolicy& policy = {});

// Claims a new name: creates `path` for writing only if nothing is there (not even a link), with
// `mode` less the umask. Exists when the name is taken.
Result<UniqueFd> createExclusive(const std::string& path, mode_t mode = 0666);

// Renames `from` to `to` only if `to` is free (Exists otherwise), on file systems without the
// no-replace rename too.
Status renameNoReplace(const std::string& from, const std::string& to);

// The hidden temporary name beside `path` that an atomic write uses, with `suffix` (six random
// letters and digits) at its end: ".<name>.<suffix>.part". Whoever cleans a folder after a
// killed run recognises such files by isTemporaryName.
std::string temporaryNameFor(const std::string& path, std::string_view suffix);
bool isTemporaryName(std::string_view fileName);
// The target name a temporary name stands for ("" when it is none).
std::string targetNameOfTemporary(std::string_view fileName);

// Removes the temporaries that writers killed before they finished left in `folder`: regular
// files of the running user with a temporary name whose target name `ours` accepts. A writer
// holds a lock on its temporary until it is in place, so one that is still being written (by
// another instance) is left alone. Returns how many were removed.
int removeAbandonedTemporaries(const std::string& folder, bool (*ours)(std::string_view target));

}  // namespace fb::file
