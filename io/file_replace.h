// Replacing a file's content atomically, in two steps so that several files can be replaced
// all or nothing. Used by the runner's outputs and the desktop's Save.
//
// Invariants:
//   - an old file is never overwritten in place: the new bytes go to a fresh temporary file
//     in the folder of the resolved target (links are followed, see io/file_target.h), are
//     flushed to the disk, and only then renamed over the target in one step;
//   - a symbolic link named as the output stays a link; the file it points to is replaced;
//   - a replaced file keeps its permission bits; a new one gets 0666 less the umask;
//   - pipes, devices, /dev, /proc and this process's descriptors are written straight into
//     at commit time (they have no old content to keep and must never be renamed);
//   - after a failure or an abandon no temporary file is left behind.
// States: empty -> staged (file_replace_stage) -> committed or abandoned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "io/disk_problem.h"
#include "io/file_target.h"

struct file_replace {
  file_target target;
  std::string temporary;              // file: the staged temporary file, empty when none
  std::vector<std::uint8_t> pending;  // stream, descriptor: the bytes kept for the commit
  bool staged;
};

// Resolves path and stages length bytes as its next content: a file's bytes are written to
// the temporary file and flushed; a stream's are kept. 0, or -1 with the problem and nothing
// left behind. The target is not touched yet.
std::int32_t file_replace_stage(file_replace& replace, const char* path, const std::uint8_t* bytes,
                                std::size_t length, disk_problem& problem);

// True when the commit writes into a pipe, a device or a descriptor (and cannot be undone).
bool file_replace_is_stream(const file_replace& replace);

// Puts the staged content in place: renames the temporary file over the target, or writes
// the kept bytes into the stream. 0, or -1 with the problem (a file's old content is then
// intact). The replace is empty afterwards either way.
std::int32_t file_replace_commit(file_replace& replace, disk_problem& problem);

// Drops staged content: removes the temporary file; the target stays as it was.
void file_replace_abandon(file_replace& replace);

// Flushes the folder's entries to the disk, so that a rename inside it is durable; a folder
// that cannot be synced costs durability only.
void folder_sync(const std::string& folder);
