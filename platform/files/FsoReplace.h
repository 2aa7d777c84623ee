#pragma once
#include <QByteArray>
#include <QString>

// Rewriting a user's file so that a full disk, a read-only file or a crash
// never leaves it empty or cut short: the bytes go to a temporary file in
// the same folder, every write, the sync and the close are checked, and only
// then is the temporary file renamed over the target. The folder is opened
// by the name the path gives it and the temporary file named relative to
// it, so a folder whose name is not valid text works as well.
namespace platform {

// Replaces the file at `path` with `bytes` in one step. A symlink at `path`
// is replaced itself, never the file it points to; the old file's own mode
// does not stop the rename. Raises RuntimeError on any failure, after
// removing the temporary file: the old file is then left byte for byte.
// The new file gets the mode of a freshly created one.
void ReplaceFile(const QString& path, const QByteArray& bytes);

// The temporary files of ReplaceFile are named "." + file name + ".tolvik-"
// + six letters or digits. True when `candidate` is one of those for
// `fileName`.
bool IsReplaceLeftover(const QString& candidate, const QString& fileName);

// Removes what an interrupted ReplaceFile of `path` left in its folder:
// regular files of the temporary-name pattern only, nothing else, and only
// while this copy holds the folder's lock (FolderLock), as another copy's
// save may be under way otherwise. ReplaceFile does the same before it
// writes. Failures are ignored.
void RemoveReplaceLeftovers(const QString& path);

}  // namespace platform
