#include "engine/core/file_text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace sr {

std::string describeSize(std::size_t bytes) {
  if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes / 1024) + " KiB";
  return std::to_string(bytes) + " bytes";
}

std::string readWholeFile(const std::filesystem::path& path, std::string& out, std::size_t maxBytes) {
  std::error_code ec;
  auto status = std::filesystem::status(path, ec);
  if (status.type() == std::filesystem::file_type::not_found) return "does not exist";
  if (status.type() == std::filesystem::file_type::directory) return "is a folder, not a file";
  // Pipes and devices (/dev/stdin, /dev/zero) are read too, up to the limit.
  if (status.type() == std::filesystem::file_type::socket) return "is a socket, not a file";
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!f) return std::string("cannot be opened: ") + std::strerror(errno);
  std::string text;
  char buffer[65536];
  while (true) {
    std::size_t n = std::fread(buffer, 1, sizeof buffer, f.get());
    if (n == 0) break;
    // A pipe has no size to check up front; stop as soon as it passes the limit.
    if (text.size() + n > maxBytes) return "is larger than " + describeSize(maxBytes);
    text.append(buffer, n);
  }
  if (std::ferror(f.get())) return std::string("cannot be read: ") + std::strerror(errno);
  out = std::move(text);
  return {};
}

}  // namespace sr
