// The runner's version, shown by --version beside the saved-world format it writes.
#pragma once

constexpr const char* program_version = "0.1.0";
