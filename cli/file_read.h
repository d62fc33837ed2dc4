// Reading a whole file the runner was given (a world, a script), saying why on standard error
// when it cannot be read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The whole file into bytes, as disk_file_read does. 0, or -1 after one message naming the file
// and the problem.
std::int32_t file_read_or_say(const std::string& path, std::size_t limit,
                              std::vector<std::uint8_t>& bytes);
