#include "engine/core/file_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace sr {

std::string describeSize(std::size_t bytes) {
  if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes / 1024) + " KiB";
  return std::to_string(bytes) + " bytes";
}

namespace {

// Why a file of this type is not read; empty for a regular file.
std::string notAFile(mode_t mode) {
  if (S_ISREG(mode)) return {};
  if (S_ISDIR(mode)) return "is a folder, not a file";
  if (S_ISFIFO(mode)) return "is a pipe, not a file";
  if (S_ISSOCK(mode)) return "is a socket, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a file";
  return "is not a regular file";
}

std::string openProblem(int error) {
  if (error == ENOENT || error == ENOTDIR) return kFileDoesNotExist;
  if (error == ELOOP) return "cannot be opened: its symbolic links go round in a loop";
  return std::string("cannot be opened: ") + std::strerror(error);
}

struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::string readWholeFile(const std::filesystem::path& path, std::string& out, std::size_t maxBytes) {
  // A socket cannot be opened at all; say what it is.
  struct stat before {};
  if (::stat(path.c_str(), &before) == 0 && S_ISSOCK(before.st_mode)) return notAFile(before.st_mode);
  // Without O_NONBLOCK, opening a pipe waits for a writer, perhaps for ever.
  Descriptor f{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
  if (f.fd < 0) return openProblem(errno);
  // The type of what was opened, not of what the name pointed at a moment before.
  struct stat st {};
  if (::fstat(f.fd, &st) != 0) return std::string("cannot be read: ") + std::strerror(errno);
  if (std::string why = notAFile(st.st_mode); !why.empty()) return why;
  if (st.st_size < 0 || static_cast<std::uintmax_t>(st.st_size) > maxBytes)
    return "is larger than " + describeSize(maxBytes);
  std::string text;
  // Exactly the file's size: growing a string by doubling would hold up to twice the bytes.
  text.resize(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  while (got < text.size()) {
    ssize_t n = ::read(f.fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::string("cannot be read: ") + std::strerror(errno);
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  // Bytes beyond the measured size: the file was written to meanwhile.
  char probe = 0;
  ssize_t more = 0;
  do {
    more = ::read(f.fd, &probe, 1);
  } while (more < 0 && errno == EINTR);
  if (got != text.size() || more != 0) return "changed while it was being read";
  out = std::move(text);
  return {};
}

}  // namespace sr
