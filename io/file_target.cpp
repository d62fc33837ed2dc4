#include "io/file_target.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <filesystem>

namespace {

// The kernel gives up after 40 links as well.
constexpr int link_hops_most = 40;

// The path made absolute and tidied by its text alone; only used to recognise names.
std::string path_normal(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::absolute(path, ignored).lexically_normal().string();
}

bool text_starts(const std::string& text, const char* start) {
  return text.rfind(start, 0) == 0;
}

bool path_is_inside(const std::string& normal, const char* folder) {
  std::string prefix = std::string(folder) + "/";
  return normal == folder || text_starts(normal, prefix.c_str());
}

// A whole decimal number, all of rest.
bool number_read(const std::string& rest, int& value) {
  if (rest.empty()) return false;
  auto [end, failure] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
  return failure == std::errc() && end == rest.data() + rest.size() && value >= 0;
}

// The descriptor of this process that a name stands for, or -1.
int descriptor_named(const std::string& normal) {
  if (normal == "/dev/stdin") return 0;
  if (normal == "/dev/stdout") return 1;
  if (normal == "/dev/stderr") return 2;
  const std::string own = "/proc/" + std::to_string(getpid()) + "/fd/";
  for (const std::string& folder : {std::string("/dev/fd/"), std::string("/proc/self/fd/"),
                                    std::string("/proc/thread-self/fd/"), own}) {
    int value = -1;
    if (text_starts(normal, folder.c_str()) && number_read(normal.substr(folder.size()), value))
      return value;
  }
  return -1;
}

std::string folder_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::int32_t descriptor_target(const std::string& path, int descriptor, file_target& target,
                               disk_problem& problem) {
  int flags = fcntl(descriptor, F_GETFL);
  if (flags < 0) return disk_problem_set(problem, "cannot write", errno);
  if ((flags & O_ACCMODE) == O_RDONLY) return disk_problem_set(problem, "cannot write", EBADF);
  target.kind = file_target_kind::descriptor;
  target.path = path;
  target.descriptor = descriptor;
  return 0;
}

std::int32_t stream_target(const std::string& path, bool exists, file_target& target,
                           disk_problem& problem) {
  if (exists && access(path.c_str(), W_OK) != 0)
    return disk_problem_set(problem, "cannot open", errno);
  target.kind = file_target_kind::stream;
  target.path = path;
  target.exists = exists;
  return 0;
}

}  // namespace

std::int32_t file_target_resolve(const char* path, file_target& target, disk_problem& problem) {
  problem = {nullptr, 0};
  target = file_target{file_target_kind::file, "", "", -1, false, 0};
  std::string current = path == nullptr ? "" : path;
  if (current.empty()) return disk_problem_set(problem, "cannot create", ENOENT);
  if (current.back() == '/') return disk_problem_set(problem, "cannot write", EISDIR);

  for (int hop = 0;; ++hop) {
    if (hop > link_hops_most) return disk_problem_set(problem, "cannot open", ELOOP);
    const std::string normal = path_normal(current);
    const int descriptor = descriptor_named(normal);
    if (descriptor >= 0) return descriptor_target(current, descriptor, target, problem);
    // The kernel's own names: its links (such as another process's descriptors) mean more
    // than their text, and nothing there may be renamed, so the name is opened as it is.
    if (path_is_inside(normal, "/dev") || path_is_inside(normal, "/proc")) {
      struct stat status;
      bool exists = stat(current.c_str(), &status) == 0;
      if (exists && S_ISDIR(status.st_mode))
        return disk_problem_set(problem, "cannot write", EISDIR);
      return stream_target(current, exists, target, problem);
    }

    struct stat status;
    if (lstat(current.c_str(), &status) != 0) {
      if (errno != ENOENT) return disk_problem_set(problem, "cannot create", errno);
      target.exists = false;
      break;  // a new file, or the target of a dangling link
    }
    if (S_ISLNK(status.st_mode)) {
      char link[PATH_MAX];
      ssize_t length = readlink(current.c_str(), link, sizeof link - 1);
      if (length < 0) return disk_problem_set(problem, "cannot open", errno);
      std::string next(link, static_cast<std::size_t>(length));
      if (next.empty()) return disk_problem_set(problem, "cannot open", ENOENT);
      current = next.front() == '/' ? next : folder_of(current) + "/" + next;
      continue;
    }
    if (S_ISDIR(status.st_mode)) return disk_problem_set(problem, "cannot write", EISDIR);
    if (!S_ISREG(status.st_mode)) return stream_target(current, true, target, problem);
    target.exists = true;
    target.mode = status.st_mode & 07777;
    break;
  }

  // The temporary file goes beside the resolved file; its folder must take new entries.
  target.folder = folder_of(current);
  struct stat folder_status;
  if (stat(target.folder.c_str(), &folder_status) != 0)
    return disk_problem_set(problem, "cannot create", errno);
  if (!S_ISDIR(folder_status.st_mode)) return disk_problem_set(problem, "cannot create", ENOTDIR);
  // A folder reached through links may still lie inside /dev: write there in place.
  char* real = realpath(target.folder.c_str(), nullptr);
  if (real == nullptr) return disk_problem_set(problem, "cannot create", errno);
  const std::string real_folder = real;
  std::free(real);
  if (path_is_inside(real_folder, "/dev") || path_is_inside(real_folder, "/proc"))
    return stream_target(current, target.exists, target, problem);
  if (access(target.folder.c_str(), W_OK | X_OK) != 0)
    return disk_problem_set(problem, "cannot create", errno);
  target.kind = file_target_kind::file;
  target.path = current;
  return 0;
}
