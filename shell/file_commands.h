// The four file commands' disk work: choosing a file, reading it whole for a loader, saving
// the world's text to current_path and saving under a new name. Every disk or dialog failure
// is shown in a message box captioned "Veldmoor File Error" (with the file and the system's
// reason below the fixed text); a cancelled dialog is silent. The engine's own refusals show
// in the Brain window's error list.
//   - reading and writing go through io/: a read takes the whole file or nothing, and a save
//     replaces the file only once the new text is safely written, so a failed save leaves
//     the old file whole.
//   - the caller keeps dialog_busy set around each command.
#pragma once

#include <cstddef>
#include <cstdint>

struct shell_state;

inline constexpr const char* file_error_caption = "Veldmoor File Error";
inline constexpr const char* text_invalid_handle = "Invalid file handle";
inline constexpr const char* text_no_size = "Unable to get file size";
inline constexpr const char* text_no_seek = "Unable to set file pointer";
inline constexpr const char* text_no_read = "Unable to read from file";
inline constexpr const char* text_processing_failed = "File processing failed";
inline constexpr const char* text_no_write = "Unable to write to file";
inline constexpr const char* text_no_eof = "Unable to set EOF";
inline constexpr const char* text_no_save = "Unable to save file";

// The largest file the shell reads; a longer one is refused rather than cut.
constexpr std::size_t file_read_limit = 64u << 20;

// What file_open hands the bytes to.
enum class file_kind : std::uint8_t { world = 0, script = 1 };

// Completes a chosen save path in place: when the file's name is shorter than four characters
// or has no full stop fourth from its end, ".vld" is appended. 0 done (or nothing to do);
// -1 when the completed path would pass path_limit, the path unchanged.
std::int32_t vld_name_complete(char* path, std::size_t capacity);

// The name of the file at the end of path (after the last '/').
const char* path_file_name(const char* path);

// Open dialog, whole-file read (named pipes and devices refused), then the world reader or
// the script loader. For a world the
// title becomes the file's name whether or not it loaded, and current_path the path when it
// did. 1 when the loader accepted the bytes, 0 otherwise (cancel, disk failure, refusal).
std::uint8_t file_open(shell_state& shell, file_kind kind);

// Writes the world's tagged text to current_path, which must name a file (or a new one), not
// a pipe or a device. 1 on success, 0 after its message.
std::uint8_t file_save(shell_state& shell);

// Save dialog, completion, then file_save. 1 only when the file was written, and only then do
// current_path and the title take the completed name; a failed write keeps both as they were.
std::uint8_t file_save_as(shell_state& shell);
