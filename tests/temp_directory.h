// A temporary directory for files a test writes, removed afterwards. Tests never change the
// process's current folder: a test about the current folder moves a child process there.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

#include <stdlib.h>

struct temp_directory {
  std::filesystem::path path;

  temp_directory() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "veldmoor-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path = pattern;
  }
  ~temp_directory() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  temp_directory(const temp_directory&) = delete;
  temp_directory& operator=(const temp_directory&) = delete;
};
