// Where the new content of an output path really goes. A program names an output; before it
// writes, the name is resolved the way the shell's `>` would see it:
//   - a symbolic link is followed (up to 40 links), so the link stays and the file it points
//     to gets the content; a dangling link gets its target created;
//   - a regular file (existing or new) is replaced whole, through a temporary file in the
//     folder of the resolved file (never the folder of the link);
//   - a pipe, a device, or anything inside /dev or /proc is written straight into and never
//     renamed or replaced;
//   - a descriptor of this process named by path (/dev/stdout, /dev/stderr, /dev/fd/N,
//     /proc/self/fd/N) is written through that descriptor, wherever it was redirected to.
// Resolving also checks that the write can start (the folder exists and is writable, the
// target is no folder), so a program can refuse a bad output before doing any work.
#pragma once

#include <cstdint>
#include <string>

#include "io/disk_problem.h"

enum class file_target_kind : std::uint8_t {
  file = 0,        // a regular file, replaced through a temporary file beside it
  stream = 1,      // a pipe or a device: opened and written into, never created or renamed
  descriptor = 2,  // one of this process's open descriptors
};

struct file_target {
  file_target_kind kind;
  std::string path;    // the resolved file or device (the given path for a descriptor)
  std::string folder;  // file: the folder the temporary file goes into
  int descriptor;      // descriptor: its number
  bool exists;         // file: there is an old file to replace
  std::uint32_t mode;  // file: the old file's permission bits, kept by the new one
};

// Resolves path as described above and checks that writing can begin. 0 with target filled
// in; -1 with the problem ("cannot create", "cannot write", "cannot open" and errno).
std::int32_t file_target_resolve(const char* path, file_target& target, disk_problem& problem);
