/*
 * Wraps the disk read so that a caller gets either the bytes or a failure the user has already
 * been told about.
 */
#include "cli/file_read.h"

#include "cli/messages.h"
#include "io/disk_file.h"
#include "io/path_quote.h"

std::int32_t file_read_or_say(const std::string& path, std::size_t limit,
                              std::vector<std::uint8_t>& bytes) {
  disk_problem problem;
  if (disk_file_read(path.c_str(), limit, bytes, problem) == 0) return 0;
  message_print(path_quote(path) + ": " + disk_problem_text(problem));
  return -1;
}
