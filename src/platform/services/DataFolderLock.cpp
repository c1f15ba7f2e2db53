#include "platform/services/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace bh {

DataFolderLock DataFolderLock::Acquire(const std::filesystem::path& dataDir) {
  DataFolderLock lock;
  const std::filesystem::path file = dataDir / kFileName;
  // The file itself holds nothing; it is left in place so that no process
  // ever locks a name another has just removed.
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    lock.error_ = "cannot open " + file.string() + ": " + std::strerror(errno);
    return lock;
  }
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
