/*
 * Stages new content for a path and later puts it in place, with the file_replace record carrying
 * the state between the two calls. For a regular file the slow, fallible work of writing and
 * flushing happens while staging, and the commit is a rename. For a stream or descriptor, staging
 * only copies the bytes into pending and the commit does the writing. Commit and abandon both end
 * by resetting the record, so each staging is used at most once.
 */
#include "io/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Temporary names are tried in turn until one does not exist yet.
constexpr int temporary_attempts = 100;
// Keeps "." + name + suffix within the usual 255-byte limit of a file name.
constexpr std::size_t temporary_name_keep = 200;

// Closes a descriptor, retrying nothing: after EINTR the descriptor is already gone on Linux.
int descriptor_close(int fd) {
  return close(fd) == 0 ? 0 : errno;
}

// 0, or the errno of the write that failed.
int bytes_write_all(int fd, const std::uint8_t* bytes, std::size_t length) {
  std::size_t done = 0;
  while (done < length) {
    // A write may take fewer bytes than asked: if 4096 of 10000 are taken, the next call starts at
    // offset 4096 with 5904 left.
    ssize_t written = write(fd, bytes + done, length - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(written);
  }
  return 0;
}

std::string name_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::int32_t temporary_stage(file_replace& replace, const std::uint8_t* bytes, std::size_t length,
                             disk_problem& problem) {
  const file_target& target = replace.target;
  const std::string name = name_of(target.path).substr(0, temporary_name_keep);
  // O_EXCL never follows a link planted under the temporary name, and the mode 0666 lets the
  // process umask decide the permissions as for any new file.
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < temporary_attempts && fd < 0; ++attempt) {
    temporary = target.folder + "/." + name + ".tmp-" + std::to_string(getpid()) + "-" +
                std::to_string(attempt);
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Only a name already taken is worth another attempt. If all 100 are taken, errno is still
    // EEXIST for the report below.
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return disk_problem_set(problem, "cannot create", errno);

  // The steps form a chain in which the first failure sets action and skips the rest; the
  // descriptor is closed whatever happened.
  const char* action = nullptr;
  int error_number = 0;
  if (target.exists && fchmod(fd, target.mode) != 0) {
    action = "cannot set the permissions of", error_number = errno;
  } else if ((error_number = bytes_write_all(fd, bytes, length)) != 0) {
    action = "cannot write";
  } else if (fsync(fd) != 0) {
    action = "cannot flush to disk", error_number = errno;
  }
  int close_error = descriptor_close(fd);
  // Some file systems report a failed write only at close, so its error counts too, unless an
  // earlier step has already failed.
  if (action == nullptr && close_error != 0) action = "cannot write", error_number = close_error;
  if (action != nullptr) {
    unlink(temporary.c_str());
    return disk_problem_set(problem, action, error_number);
  }
  // Recorded only once the file is complete, flushed and closed, so a commit never renames a
  // partial one.
  replace.temporary = temporary;
  return 0;
}

std::int32_t stream_commit(const file_replace& replace, disk_problem& problem) {
  const file_target& target = replace.target;
  const std::uint8_t* bytes = replace.pending.data();
  const std::size_t length = replace.pending.size();
  if (target.kind == file_target_kind::descriptor) {
    // This descriptor belongs to the process and was not opened here, so it stays open after the
    // write.
    int error_number = bytes_write_all(target.descriptor, bytes, length);
    return error_number == 0 ? 0 : disk_problem_set(problem, "cannot write", error_number);
  }
  // O_CREAT is left out for a target that existed when resolved: if it has vanished since, the
  // open fails instead of creating a regular file there. O_NOCTTY keeps a terminal device from
  // becoming the controlling terminal.
  int flags = O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC | (target.exists ? 0 : O_CREAT);
  int fd = open(target.path.c_str(), flags, 0666);
  if (fd < 0) return disk_problem_set(problem, "cannot open", errno);
  int error_number = bytes_write_all(fd, bytes, length);
  int close_error = descriptor_close(fd);
  if (error_number == 0) error_number = close_error;
  return error_number == 0 ? 0 : disk_problem_set(problem, "cannot write", error_number);
}

}  // namespace

std::int32_t file_replace_stage(file_replace& replace, const char* path, const std::uint8_t* bytes,
                                std::size_t length, disk_problem& problem) {
  // Forgets whatever the record held without unlinking it, so an earlier staging must be committed
  // or abandoned first.
  replace = file_replace{};
  if (file_target_resolve(path, replace.target, problem) != 0) return -1;
  if (file_replace_is_stream(replace)) {
    replace.pending.assign(bytes, bytes + length);
  } else if (temporary_stage(replace, bytes, length, problem) != 0) {
    return -1;
  }
  // Set last, so a failed staging leaves a record that commit refuses and abandon merely resets.
  replace.staged = true;
  return 0;
}

bool file_replace_is_stream(const file_replace& replace) {
  return replace.target.kind != file_target_kind::file;
}

std::int32_t file_replace_commit(file_replace& replace, disk_problem& problem) {
  problem = {nullptr, 0};
  std::int32_t result = 0;
  if (!replace.staged) {
    result = disk_problem_set(problem, "cannot replace", EINVAL);
  } else if (file_replace_is_stream(replace)) {
    result = stream_commit(replace, problem);
  } else if (rename(replace.temporary.c_str(), replace.target.path.c_str()) != 0) {
    // The problem takes errno before unlink can change it.
    result = disk_problem_set(problem, "cannot replace", errno);
    unlink(replace.temporary.c_str());
  } else {
    folder_sync(replace.target.folder);
  }
  // Reached on success and failure alike: a second commit gets EINVAL, and an abandon after a
  // commit removes nothing.
  replace = file_replace{};
  return result;
}

void file_replace_abandon(file_replace& replace) {
  if (replace.staged && !replace.temporary.empty()) unlink(replace.temporary.c_str());
  replace = file_replace{};
}

void folder_sync(const std::string& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Returns nothing to the caller: the commit calls this after the rename, when the new content is
  // already in place.
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}
