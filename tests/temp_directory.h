// A temporary directory for files a test writes, removed afterwards. With enter set, the
// process works inside it until the test ends (the run log is written to the current one).
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

#include <stdlib.h>

struct temp_directory {
  std::filesystem::path path;
  std::filesystem::path previous;

  explicit temp_directory(bool enter = false) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "veldmoor-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path = pattern;
    if (enter) {
      previous = std::filesystem::current_path();
      std::filesystem::current_path(path);
    }
  }
  ~temp_directory() {
    if (!previous.empty()) std::filesystem::current_path(previous);
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  temp_directory(const temp_directory&) = delete;
  temp_directory& operator=(const temp_directory&) = delete;
};
