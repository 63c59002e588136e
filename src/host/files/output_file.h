// Output files written whole. An output replaces its file through a temporary file made in
// the same folder, unnamed where the file system allows it (so that nothing of it can be
// left however the process ends), given a name only for the moment of the rename and held
// through the temporary-file hooks while it has one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sigma400::host {

// The file an output path names, the same text for every path that names it: an existing
// file by its device and inode, a file yet to be made by its full path with every symbolic
// link followed, dangling ones too. "" for anything that is not a regular file (a pipe or a
// device, which takes bytes as a stream) and for a path that cannot name a file.
std::string OutputIdentity(const std::string& path);

// Whether an output path is standard output: "-", /dev/stdout or /dev/fd/1, or another name
// of the pipe or file that standard output is.
bool NamesStandardOutput(const std::string& path);

// Writes `bytes` as the whole of the file `path` names; returns "" or the reason.
// - A regular file (or none yet) is replaced by rename from a temporary file in its folder,
//   with the old file's mode and, where the user may give it, its owner and group; a
//   symbolic link stays a link and the file it names is replaced. A folder that takes no new
//   file is named in the reason: the file is never written in place.
// - Anything else (a pipe, a terminal, /dev/stdout, /dev/fd/N) takes the bytes as a stream.
std::string WriteFileWhole(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace sigma400::host
