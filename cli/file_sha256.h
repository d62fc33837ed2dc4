// The SHA-256 of a whole file, by OpenSSL's libcrypto, as 64 lowercase hexadecimal digits.
#pragma once

#include <cstdint>
#include <string>

// 0 with `hex` filled; -1 with `problem` saying why (the file could not be read).
std::int32_t file_sha256(const std::string& path, std::string& hex, std::string& problem);

// The SHA-256 of the bytes, as 64 lowercase hexadecimal digits.
std::string bytes_sha256(const std::uint8_t* bytes, std::size_t length);
