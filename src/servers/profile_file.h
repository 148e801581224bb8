#pragma once
#include <string>

namespace vexor {

enum class FileRead { Whole, Missing, Failed };

// The whole file at its real size. Missing when there is no file; Failed when it is not a
// regular file or cannot be read to its end (`data` is then not to be used).
FileRead ReadWholeFile(const std::string& path, std::string& data);

// The file a path names once its symbolic links are followed (the path itself when it is no
// link; the link's target even when that does not exist yet). Empty when the links loop.
std::string FollowLinks(const std::string& path);

// True when a save could replace the file: it is a regular file that we may write and that
// has a write permission bit (a read-only file is never replaced, not even by root), or it does
// not exist; and its folder can take a new file. Links are followed.
bool ProfileWritable(const std::string& path);

// Replaces the file's contents with `data` in one step: a new file made exclusively in the same
// folder, with the old file's permissions, synced, then renamed over it. A link is written at
// its target and stays a link. On failure the file is as it was.
bool ReplaceFileContents(const std::string& path, const std::string& data);

}  // namespace vexor
