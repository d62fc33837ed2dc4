#include "io/disk_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr std::size_t read_chunk = 65536;
// Temporary names are tried in turn until one does not exist yet.
constexpr int temporary_attempts = 100;
// Keeps "." + name + suffix within the usual 255-byte limit of a file name.
constexpr std::size_t temporary_name_keep = 200;

std::int32_t problem_set(disk_problem& problem, const char* action, int error_number) {
  problem.action = action;
  problem.error_number = error_number;
  return -1;
}

// Closes a descriptor, retrying nothing: after EINTR the descriptor is already gone on Linux.
int descriptor_close(int fd) {
  return close(fd) == 0 ? 0 : errno;
}

std::int32_t bytes_write_all(int fd, const std::uint8_t* bytes, std::size_t length) {
  std::size_t done = 0;
  while (done < length) {
    ssize_t written = write(fd, bytes + done, length - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    done += static_cast<std::size_t>(written);
  }
  return 0;
}

// Makes a renamed entry durable; a folder that cannot be synced costs durability only.
void folder_sync(const std::string& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

std::int32_t stream_write(const std::string& target, const std::uint8_t* bytes, std::size_t length,
                          disk_problem& problem) {
  int fd = open(target.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return problem_set(problem, "cannot open", errno);
  int error_number = bytes_write_all(fd, bytes, length) == 0 ? 0 : errno;
  int close_error = descriptor_close(fd);
  if (error_number == 0) error_number = close_error;
  return error_number == 0 ? 0 : problem_set(problem, "cannot write", error_number);
}

}  // namespace

std::int32_t disk_file_read(const char* path, std::size_t limit, std::vector<std::uint8_t>& bytes,
                            disk_problem& problem) {
  bytes.clear();
  problem = {nullptr, 0};
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return problem_set(problem, "cannot open", errno);
  struct stat status;
  if (fstat(fd, &status) != 0) {
    int error_number = errno;
    close(fd);
    return problem_set(problem, "cannot read", error_number);
  }
  if (S_ISDIR(status.st_mode)) {
    close(fd);
    return problem_set(problem, "cannot read", EISDIR);
  }
  // Devices and pipes report no useful size, so the loop reads to the end in every case and
  // stops one chunk past the limit at most.
  for (;;) {
    std::size_t used = bytes.size();
    bytes.resize(used + read_chunk);
    ssize_t got = read(fd, bytes.data() + used, read_chunk);
    if (got < 0) {
      bytes.resize(used);
      if (errno == EINTR) continue;
      int error_number = errno;
      close(fd);
      bytes.clear();
      return problem_set(problem, "cannot read", error_number);
    }
    bytes.resize(used + static_cast<std::size_t>(got));
    if (bytes.size() > limit) {
      close(fd);
      bytes.clear();
      return problem_set(problem, "is too large", 0);
    }
    if (got == 0) break;
  }
  close(fd);
  return 0;
}

std::int32_t disk_file_write(const char* path, const std::uint8_t* bytes, std::size_t length,
                             disk_problem& problem) {
  problem = {nullptr, 0};
  std::string target = path;
  if (target.empty()) return problem_set(problem, "cannot create", ENOENT);
  if (target.back() == '/') return problem_set(problem, "cannot write", EISDIR);

  std::size_t slash = target.rfind('/');
  std::string folder = slash == std::string::npos ? "."
                       : slash == 0               ? "/"
                                                  : target.substr(0, slash);
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);

  struct stat old_status;
  bool old_exists = stat(target.c_str(), &old_status) == 0;
  if (old_exists && S_ISDIR(old_status.st_mode)) {
    return problem_set(problem, "cannot write", EISDIR);
  }

  // A pipe or a device (a FIFO, /dev/null, /dev/stdout) takes the bytes as they come: a file
  // renamed over it would replace the node itself, and there is no old content to keep.
  if (old_exists && !S_ISREG(old_status.st_mode))
    return stream_write(target, bytes, length, problem);

  // O_EXCL never follows a link planted under the temporary name, and the mode 0666 lets the
  // process umask decide the permissions as for any new file.
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < temporary_attempts && fd < 0; ++attempt) {
    temporary = folder + "/." + name.substr(0, temporary_name_keep) + ".tmp-" +
                std::to_string(getpid()) + "-" + std::to_string(attempt);
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return problem_set(problem, "cannot create", errno);

  const char* action = nullptr;
  int error_number = 0;
  // A replaced file keeps its permissions.
  if (old_exists && S_ISREG(old_status.st_mode) && fchmod(fd, old_status.st_mode & 07777) != 0) {
    action = "cannot set the permissions of", error_number = errno;
  } else if (bytes_write_all(fd, bytes, length) != 0) {
    action = "cannot write", error_number = errno;
  } else if (fsync(fd) != 0) {
    action = "cannot flush to disk", error_number = errno;
  }
  int close_error = descriptor_close(fd);
  if (action == nullptr && close_error != 0) action = "cannot write", error_number = close_error;
  if (action == nullptr && rename(temporary.c_str(), target.c_str()) != 0) {
    action = "cannot replace", error_number = errno;
  }
  if (action != nullptr) {
    unlink(temporary.c_str());
    return problem_set(problem, action, error_number);
  }
  folder_sync(folder);
  return 0;
}

std::string disk_problem_text(const disk_problem& problem) {
  std::string text = problem.action == nullptr ? "no problem" : problem.action;
  if (problem.error_number != 0) {
    text += ": ";
    text += std::strerror(problem.error_number);
  }
  return text;
}
