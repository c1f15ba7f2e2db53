#include "platform/services/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/services/FileSafety.h"

namespace bh {

DataFolderLock DataFolderLock::Acquire(const std::filesystem::path& dataDir) {
  DataFolderLock lock;
  const std::filesystem::path file = dataDir / kFileName;
  // The file itself holds nothing; it is left in place so that no process
  // ever locks a name another has just removed.
  int fd = files::OpenRegularFile(file, O_RDWR | O_CREAT, lock.error_, nullptr, false);
  if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS || errno == EISDIR)) {
    // Not ours to write (another user's, a read-only mount) but there: a
    // read-only descriptor holds the lock as well. A folder at the name
    // gets its proper refusal from this second open.
    std::string second;
    fd = files::OpenRegularFile(file, O_RDONLY, second, nullptr, false);
    if (fd < 0 && errno != ENOENT) lock.error_ = second;
  }
  if (fd < 0) return lock;
  lock.error_.clear();
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) {
      lock.state_ = State::Busy;
      lock.error_ = "another Blockhaven holds " + file.string();
    } else {
      lock.error_ = "cannot lock " + file.string() + ": " + std::strerror(errno);
    }
    ::close(fd);
    return lock;
  }
  lock.fd_ = fd;
  lock.state_ = State::Held;
  return lock;
}

bool DataFolderLock::CanWriteFolder(const std::filesystem::path& dir, std::string& why) {
  // The effective ids decide, as they do for the writes themselves; a
  // read-only mount answers EROFS even to root.
  if (::faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) == 0) return true;
  why = std::strerror(errno);
  return false;
}

DataFolderLock::DataFolderLock(DataFolderLock&& other) noexcept
    : fd_(other.fd_), state_(other.state_), error_(std::move(other.error_)) {
  other.fd_ = -1;
  other.state_ = State::Failed;
}

DataFolderLock& DataFolderLock::operator=(DataFolderLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = other.fd_;
    state_ = other.state_;
    error_ = std::move(other.error_);
    other.fd_ = -1;
    other.state_ = State::Failed;
  }
  return *this;
}

DataFolderLock::~DataFolderLock() { Release(); }

void DataFolderLock::Release() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor drops the lock
  fd_ = -1;
  if (state_ == State::Held) state_ = State::Failed;
}

}  // namespace bh
