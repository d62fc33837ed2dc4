// Disk files for the programs: the engine never touches the disk (beyond its run log), so the
// runner and the desktop read and write whole files through these two routines.
//   - A read takes the whole file or nothing; a file larger than the caller's limit is refused
//     rather than cut, so a loader never sees half a world.
//   - A write never destroys the previous file: it is one file_replace (io/file_replace.h),
//     staged and committed at once: links are followed and kept, the bytes go to a temporary
//     file beside the resolved target and replace it in one rename; pipes, devices and this
//     process's descriptors are written straight into. On failure the target is unchanged.
//   - Failures come back as a disk_problem (io/disk_problem.h): what failed and the system's
//     error number; the caller words the message and names the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "io/disk_problem.h"

// The whole file into bytes (replacing what they held). 0 on success; -1 with the problem
// filled in and bytes emptied. Files longer than limit bytes are refused.
std::int32_t disk_file_read(const char* path, std::size_t limit, std::vector<std::uint8_t>& bytes,
                            disk_problem& problem);

// Writes length bytes as the file's new content, replacing it only once they are safely on
// the disk. 0 on success; -1 with the problem filled in, the old file untouched and no
// temporary file left behind.
std::int32_t disk_file_write(const char* path, const std::uint8_t* bytes, std::size_t length,
                             disk_problem& problem);
