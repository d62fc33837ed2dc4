// A small tmpfs mounted for one test, to make a disk full or read-only for real: the
// failures a save must survive. Mounting needs root (or CAP_SYS_ADMIN); where it is refused the
// fixture says why and the test skips itself with that line.
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "temp_directory.h"

struct mounted_tmpfs {
  temp_directory base;
  std::filesystem::path path;  // the mount point, inside base
  std::string refused;         // why it could not be mounted; empty once mounted

  explicit mounted_tmpfs(const char* size = "64k") : path(base.path / "disk") {
    std::filesystem::create_directory(path);
    const std::string options = std::string("size=") + size + ",mode=0755";
    if (mount("veldmoor-test", path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
      refused = std::string("cannot mount a tmpfs (") + std::strerror(errno) +
                "): needs root or CAP_SYS_ADMIN; the full and read-only disk cases are skipped";
  }
  ~mounted_tmpfs() {
    if (refused.empty()) umount2(path.c_str(), MNT_DETACH);
  }
  mounted_tmpfs(const mounted_tmpfs&) = delete;
  mounted_tmpfs& operator=(const mounted_tmpfs&) = delete;

  // Writes a filler file until the disk takes no more bytes; true when it is full.
  bool fill() {
    const int fd = open((path / "filler").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0) return false;
    std::vector<char> chunk(4096, 'f');
    bool full = false;
    for (std::size_t piece = chunk.size(); piece > 0;) {
      if (write(fd, chunk.data(), piece) >= 0) continue;
      if (errno != ENOSPC) break;
      piece /= 2;  // the last free bytes, down to the single one
      full = piece == 0;
    }
    close(fd);
    return full;
  }

  // Makes the mounted disk read-only; true on success.
  bool make_read_only() {
    return mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                 nullptr) == 0;
  }
};
