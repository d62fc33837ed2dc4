// A file name as the programs' messages show it.
#pragma once

#include <string>

// The path in single quotes, control characters shown as \xNN so the message stays on one line
// and cannot steer the terminal.
std::string path_quote(const std::string& path);
