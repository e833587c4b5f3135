// Writing a file whole or not at all: a temporary file in the target's folder, synced, then
// renamed over the target. CAtomicFile writes piece by piece; ReplaceFileContents and
// CopyFileReplacing are its one-call forms.
//
// No temporary file stays beside the target: a failed write removes its own through a
// descriptor on the folder (which reaches it even when the folder was moved or its disk
// unmounted meanwhile), and every write first removes those that writers killed in the middle
// of their write left in its folder: those of its own target, and those of any other target
// that belong to the same user (files named with a time are never written again under their
// name). A temporary file is known by its name, hidden and with the program's mark
// (".pantegra-", eight lowercase hex digits, "." and the target's name), so no user's file and
// no other program's temporary is ever taken for one; it is left alone while a writer lives: a
// writer holds an exclusive flock on its temporary file until it is renamed or removed, and the
// clean-up removes only what it can lock at once (LOCK_NB).
#pragma once

#include "platform/path_text.h"
#include "platform/regular_file.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// A file that appears whole or not at all: the bytes go to a temporary file beside the
// target, which replaces the target only when Commit succeeds. A file it replaces keeps its
// permission bits, its group where the writer may give it, and (when root writes) its owner;
// WouldKeep says whether all of that held. A link in the target's place is replaced
// by the file (LinkRule::Refuse: what the program finds by itself on a disk), or, followed
// (LinkRule::Follow: a file the user chose), it stays and the regular file it points at is
// replaced, with its temporary file beside that one.
class CAtomicFile {
public:
    CAtomicFile() = default;
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;
    ~CAtomicFile(); // an uncommitted file is discarded

    // Removes the stale temporary files in the folder of `path` and creates its own; false
    // (with ErrorText) when it cannot be created or a file is already open.
    bool Create(const std::string& path, LinkRule links = LinkRule::Refuse);
    // Appends all bytes; false on any write error.
    bool Write(const void* data, std::size_t size);
    // Flushes the temporary file to disk and renames it over the target; false on failure,
    // in which case the target is left as it was and the temporary file is removed. It fails
    // when the folder that `path` names is no longer the one the file was written in (it was
    // moved or its disk went away), rather than write where the user did not look.
    bool Commit();
    // Removes the temporary file; the target is left as it was.
    void Discard();

    bool IsOpen() const { return fd_ >= 0; }
    // The step that failed last.
    enum class Step { None, Create, Write, Replace };
    Step FailedStep() const { return failedStep_; }
    // Whether the last failure was for want of room on the disk: no space left or the user's
    // quota spent, at any step, or a refusal (EPERM) of the temporary file's own bytes where
    // the disk shows less room than they need (the file is ours and open for writing: FAT
    // under FUSE says EPERM where the kernel says ENOSPC). An EPERM on a disk with room is a
    // refusal like any other.
    bool LacksRoom() const;
    // Whether the created file, renamed over the open file `existing`, would keep it as it is
    // beyond its bytes: the same owner, group and permission bits as the disk shows them (on
    // FAT, as its mount says them for every file), and no other name of it (a hard link) left
    // with the old bytes. False when no file is open.
    bool WouldKeep(int existing) const;
    // What failed last, with the target's name (and, through a followed link, the folder that
    // refused) and the system's text; and its errno value.
    const std::string& ErrorText() const { return error_; }
    int ErrorNumber() const { return errorNumber_; }

private:
    void Fail(Step step, int err);

    int fd_ = -1;
    int dirFd_ = -1;        // the target's folder, wherever it went
    std::string shownPath_; // as the caller named it
    std::string path_;      // where the file goes: a followed link resolved
    std::string name_;      // the target's name in its folder
    std::string tempName_;  // the temporary file's name there
    std::string error_;
    int errorNumber_ = 0;
    Step failedStep_ = Step::None;
    bool refusedForRoom_ = false; // an EPERM of the file's bytes on a disk short of room
};

// Replaces (or creates) `target` with `bytes`, a link in its place followed or not as
// CAtomicFile::Create says.
// On failure the target is untouched, no temporary file is left behind, `error` (when given)
// receives the errno value and `errorText` (when given) CAtomicFile's ErrorText.
bool ReplaceFileContents(const std::string& target, std::string_view bytes, int* error = nullptr,
                         LinkRule links = LinkRule::Refuse, std::string* errorText = nullptr);

// Copies `source` over `target` in the same way. False, with `error` set, when the source
// cannot be read or the target not written.
bool CopyFileReplacing(const std::string& source, const std::string& target, int* error = nullptr);

// Whether `error` says that a disk had no room left: ENOSPC, or EDQUOT (the user's quota).
bool LacksRoom(int error);

// What a rewrite in place did.
struct InPlaceOutcome {
    bool written = false;
    int error = 0;       // errno of the step that failed
    bool oldKept = true; // a failed rewrite put the old bytes back and they reached the disk
};

// Rewrites the open file `fd` (opened for reading and writing) with `bytes` of its own size,
// in place, as a file was written before there were temporary files: it needs no room for a
// second file and keeps the file itself (its owner, its links). Where a copy cannot be made
// (no room on the disk for it), this still writes. The old bytes are read first and kept in
// memory: when the write or the flush fails, all of them are put back and flushed (a failed
// write may have changed more than it counted).
// A file of another size is not touched (error EINVAL).
InPlaceOutcome RewriteInPlace(int fd, std::string_view bytes);

// Removes the temporary files in the folder of `target` that no living writer holds: those of
// `target`, and those of other files there that belong to this user. Every write through
// CAtomicFile does it first.
void RemoveStaleTemporaryFiles(const std::string& target);

} // namespace platform
