/*
 * Reads a regular file into memory under a size limit, turning every outcome into a WholeFile
 * status. The checks run on the opened descriptor rather than on the path, so they describe the
 * very file that is then read. Bytes gathered before an error or an overrun are dropped, because
 * those exits return a fresh result.
 */
#include "platform/whole_file.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/utf.h"

namespace teldora {

namespace {

WholeFile failure(WholeFile::Status status, int error) {
  WholeFile out;
  out.status = status;
  if (error != 0) out.error = ::strerror(error);
  return out;
}

}  // namespace

WholeFile read_whole_file(std::u16string_view path, uint64_t max_bytes) {
  if (path.empty()) return {};
  const std::string host = to_host_bytes(path);
  // Non-blocking, so that opening a FIFO does not wait for a writer.
  const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  // errno is read before anything else can change it.
  if (fd < 0) return failure(errno == ENOENT || errno == ENOTDIR ? WholeFile::Status::missing
                                                                 : WholeFile::Status::failed,
                             errno);
  // Closes the descriptor on every return below; the results are built first, so close cannot
  // disturb the errno they report.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return failure(WholeFile::Status::failed, errno);
  if (!S_ISREG(st.st_mode)) return failure(WholeFile::Status::not_file, 0);
  if (uint64_t(st.st_size) > max_bytes) return failure(WholeFile::Status::too_large, 0);
  // Blocking reads from here on (a regular file never blocks for long).
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);

  WholeFile out;
  out.bytes.reserve(size_t(st.st_size));
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A signal interrupted the read before any data came, so it is simply repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failure(WholeFile::Status::failed, errno);
    if (n == 0) break;
    // The file may have grown since fstat, so the limit is checked again before each append.
    // Exactly max_bytes still passes.
    if (out.bytes.size() + size_t(n) > max_bytes) return failure(WholeFile::Status::too_large, 0);
    out.bytes.append(buffer, size_t(n));
  }
  out.status = WholeFile::Status::ok;
  return out;
}

}  // namespace teldora
