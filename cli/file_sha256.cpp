/*
 * Computes SHA-256 digests as text: file_sha256 reads the whole file into memory and passes it to
 * bytes_sha256.
 */
#include "cli/file_sha256.h"

#include <openssl/evp.h>

#include <vector>

#include "io/disk_file.h"

namespace {

// Far above any world, statistics or dump a run writes.
constexpr std::size_t hashed_file_limit = std::size_t{1} << 32;

}  // namespace

std::string bytes_sha256(const std::uint8_t* bytes, std::size_t length) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digest_length = 0;
  // An empty vector may give a null pointer, so a length of zero is hashed from a real address.
  static const std::uint8_t none = 0;
  if (EVP_Digest(length == 0 ? &none : bytes, length, digest, &digest_length, EVP_sha256(),
                 nullptr) != 1) {
    return "";
  }
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < digest_length; ++i) {
    // High half first, so the byte 0x3f becomes "3f".
    hex += digits[digest[i] >> 4];
    hex += digits[digest[i] & 15];
  }
  return hex;
}

std::int32_t file_sha256(const std::string& path, std::string& hex, std::string& problem) {
  std::vector<std::uint8_t> bytes;
  disk_problem failure;
  if (disk_file_read(path.c_str(), hashed_file_limit, bytes, failure) != 0) {
    problem = disk_problem_text(failure);
    return -1;
  }
  hex = bytes_sha256(bytes.data(), bytes.size());
  // bytes_sha256 returns an empty string only when the digest failed; empty input still has one.
  if (hex.empty()) {
    problem = "the SHA-256 could not be computed";
    return -1;
  }
  return 0;
}
