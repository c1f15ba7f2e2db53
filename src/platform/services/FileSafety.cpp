#include "platform/services/FileSafety.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace bh::files {
namespace {

std::string ErrnoText(const std::string& what, const std::filesystem::path& path) {
  return what + " " + path.string() + ": " + std::strerror(errno);
}

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = EIO;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// A temporary name no other writer can share: created with O_EXCL, so two
// games (or a game and the tool) saving at once each get their own file and
// the rename decides which whole file wins.
constexpr std::string_view kTemporaryTag = ".tmp-";
constexpr size_t kTemporaryDigits = 10;

int CreateUniqueTemporary(const std::filesystem::path& path, std::filesystem::path& tmp) {
  static thread_local std::mt19937_64 gen{std::random_device{}() ^ (uint64_t(::getpid()) << 32)};
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string suffix(kTemporaryTag);
    uint64_t r = gen();
    for (size_t i = 0; i < kTemporaryDigits; ++i, r /= 36) suffix += kDigits[r % 36];
    tmp = path;
    tmp += suffix;
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

void SyncFolderOf(const std::filesystem::path& path) {
  // The rename is only durable once the folder's entry is on disk too. Some
  // file systems refuse to sync a folder; the new file is in place either way.
  std::filesystem::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

}  // namespace

WriteOutcome WriteAtomically(const std::filesystem::path& path,
                             std::initializer_list<std::span<const uint8_t>> pieces) {
  WriteOutcome result;
  std::filesystem::path tmp;
  int fd = CreateUniqueTemporary(path, tmp);
  if (fd < 0) {
    result.errorNumber = errno;
    result.error = ErrnoText("cannot create a temporary file beside", path);
    return result;
  }
  // The old file's permission bits go to the new one (before any byte is
  // written, so the content is never readable wider than the player chose).
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);
  auto fail = [&](const char* what) {
    result.errorNumber = errno;
    result.error = ErrnoText(what, tmp);
    if (fd >= 0) ::close(fd);
    ::unlink(tmp.c_str());
    return result;
  };
  for (auto piece : pieces)
    if (!WriteAll(fd, piece)) return fail("cannot write");
  if (::fsync(fd) != 0) return fail("cannot flush");
  int rc = ::close(fd);
  fd = -1;
  if (rc != 0) return fail("cannot close");
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    result.errorNumber = errno;
    result.error = "cannot replace " + path.string() + ": " + std::strerror(errno);
    ::unlink(tmp.c_str());
    return result;
  }
  SyncFolderOf(path);
  result.ok = true;
  return result;
}

WriteOutcome WriteAtomically(const std::filesystem::path& path, std::string_view text) {
  return WriteAtomically(path, {std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size())});
}

int OpenRegularFile(const std::filesystem::path& path, int flags, std::string& error, bool* missing, bool followLinks,
                    unsigned mode) {
  if (missing) *missing = false;
  int fd =
      ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW), static_cast<mode_t>(mode));
  if (fd < 0) {
    const int saved = errno;
    if (missing) *missing = saved == ENOENT;
    error = saved == ELOOP && !followLinks ? path.string() + " is a symbolic link, which is not followed"
                                           : ErrnoText("cannot open", path);
    errno = saved;
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int saved = errno;
    error = ErrnoText("cannot inspect", path);
    ::close(fd);
    errno = saved;
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    error = path.string() + " is not a regular file";
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  // Reads and writes of a regular file wait as they always do.
  const int fl = ::fcntl(fd, F_GETFL);
  if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  return fd;
}

bool ReadUpTo(int fd, size_t limit, std::string& out, bool* cut) {
  out.clear();
  if (cut) *cut = false;
  char buf[1 << 16];
  for (;;) {
    const size_t want = std::min(sizeof buf, limit - out.size() + 1);
    ssize_t n = ::read(fd, buf, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    out.append(buf, static_cast<size_t>(n));
    if (out.size() > limit) {
      out.resize(limit);
      if (cut) *cut = true;
      return true;
    }
  }
}

bool IsTemporaryName(std::string_view name) {
  const size_t at = name.rfind(kTemporaryTag);
  if (at == std::string_view::npos || at == 0 || name.size() - at - kTemporaryTag.size() != kTemporaryDigits)
    return false;
  for (char c : name.substr(at + kTemporaryTag.size()))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return false;
  return true;
}

int RemoveStaleTemporaries(const std::filesystem::path& dir, std::time_t before, int depth) {
  int removed = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::filesystem::path& p = it->path();
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      if (depth > 0) removed += RemoveStaleTemporaries(p, before, depth - 1);
      continue;
    }
    // Our own temporaries are regular files; anything else by that name is
    // not ours to remove.
    if (!S_ISREG(st.st_mode) || !IsTemporaryName(p.filename().string()) || st.st_mtime >= before) continue;
    if (::unlink(p.c_str()) == 0) ++removed;
  }
  return removed;
}

bool RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  // Where the file system has no such rename, a hard link is the same
  // promise: it fails when the name is taken.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  if (::unlink(from.c_str()) != 0) {
    int saved = errno;
    ::unlink(to.c_str());
    errno = saved;
    return false;
  }
  return true;
}

std::optional<std::filesystem::path> KeepAside(const std::filesystem::path& path, std::string_view tag,
                                               std::time_t when, std::string& error) {
  std::tm tm{};
  if (!::gmtime_r(&when, &tm)) {
    error = "bad time for the name of the file kept aside";
    return std::nullopt;
  }
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  for (int n = 1; n <= 1000; ++n) {
    std::filesystem::path target = path;
    target += "." + std::string(tag) + "-" + stamp;
    if (n > 1) target += "-" + std::to_string(n);
    // Never overwrite an older kept file: it may be the only copy of a world.
    if (RenameNoReplace(path, target)) return target;
    if (errno == EEXIST) continue;
    error = "cannot keep " + path.string() + " aside as " + target.string() + ": " + std::strerror(errno);
    return std::nullopt;
  }
  error = "too many files are kept aside beside " + path.string();
  return std::nullopt;
}

bool KeepCompanionAside(const std::filesystem::path& companion, const std::filesystem::path& aside,
                        std::string_view suffix, std::string& error) {
  struct stat st {};
  if (::lstat(companion.c_str(), &st) != 0) return errno == ENOENT;
  std::filesystem::path target = aside;
  target += std::string(suffix);
  if (RenameNoReplace(companion, target)) return true;
  error = "cannot move " + companion.string() + " to " + target.string() + ": " + std::strerror(errno);
  return false;
}

}  // namespace bh::files
