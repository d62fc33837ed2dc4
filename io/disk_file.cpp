/*
 * Moves whole files between disk and memory, reporting failure as -1 plus a disk_problem. Reading
 * grows the caller's vector chunk by chunk from one descriptor, which each path after a successful
 * open closes. Writing holds no descriptor itself: it passes the bytes through file_replace's
 * stage and commit in turn.
 */
#include "io/disk_file.h"

#include "io/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr std::size_t read_chunk = 65536;

}  // namespace

std::int32_t disk_file_read(const char* path, std::size_t limit, std::vector<std::uint8_t>& bytes,
                            disk_problem& problem) {
  bytes.clear();
  problem = {nullptr, 0};
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return disk_problem_set(problem, "cannot open", errno);
  struct stat status;
  if (fstat(fd, &status) != 0) {
    // Saved first, because close may overwrite errno.
    int error_number = errno;
    close(fd);
    return disk_problem_set(problem, "cannot read", error_number);
  }
  if (S_ISDIR(status.st_mode)) {
    close(fd);
    return disk_problem_set(problem, "cannot read", EISDIR);
  }
  // Devices and pipes report no useful size, so the loop reads to the end in every case and
  // stops one chunk past the limit at most.
  for (;;) {
    std::size_t used = bytes.size();
    bytes.resize(used + read_chunk);
    ssize_t got = read(fd, bytes.data() + used, read_chunk);
    if (got < 0) {
      // Drops the chunk that got no data, so a retry after EINTR reads into the same place again.
      bytes.resize(used);
      if (errno == EINTR) continue;
      int error_number = errno;
      close(fd);
      bytes.clear();
      return disk_problem_set(problem, "cannot read", error_number);
    }
    bytes.resize(used + static_cast<std::size_t>(got));
    // A file of exactly limit bytes passes; one byte more is refused, and what was read is
    // dropped.
    if (bytes.size() > limit) {
      close(fd);
      bytes.clear();
      return disk_problem_set(problem, "is too large", 0);
    }
    if (got == 0) break;
  }
  close(fd);
  return 0;
}

std::int32_t disk_file_write(const char* path, const std::uint8_t* bytes, std::size_t length,
                             disk_problem& problem) {
  file_replace replace;
  if (file_replace_stage(replace, path, bytes, length, problem) != 0) return -1;
  return file_replace_commit(replace, problem);
}
