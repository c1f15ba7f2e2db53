#include "world/save/WorldSaveFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <utility>

#include "platform/services/FileSafety.h"

namespace bh::save {
namespace {

// Must run before ::close or any other call that can change errno, or the message would name the
// wrong cause.
std::string ErrnoText(const std::string& what, const std::filesystem::path& path) {
  return what + " " + path.string() + ": " + std::strerror(errno);
}

}  // namespace

namespace {

// Into a plain byte vector, or into block storage (a save is nearly all
// blocks, and those bytes stay where they were read).
template <class Bytes>
bool ReadFile(const std::filesystem::path& path, uint64_t maxBytes, Bytes& out, std::string& error, bool& missing) {
  out.clear();
  missing = false;
  // Never waits on a FIFO or device planted at the name, and reads only a
  // regular file.
  int fd = files::OpenRegularFile(path, O_RDONLY, error, &missing);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = ErrnoText("cannot inspect", path);
    ::close(fd);
    return false;
  }
  if (static_cast<uint64_t>(st.st_size) > maxBytes) {
    error = path.string() + " is " + std::to_string(st.st_size) + " bytes, more than the " + std::to_string(maxBytes) +
            " a save can be";
    ::close(fd);
    return false;
  }
  try {
    out.resize(static_cast<size_t>(st.st_size));
  } catch (const std::bad_alloc&) {
    error = "not enough memory to read " + path.string();
    ::close(fd);
    return false;
  }
  size_t done = 0;
  while (done < out.size()) {
    ssize_t n = ::read(fd, out.data() + done, out.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = ErrnoText("cannot read", path);
      ::close(fd);
      out.clear();
      return false;
    }
    if (n == 0) break;  // shrank while we read: take what is there
    done += static_cast<size_t>(n);
  }
  out.resize(done);
  ::close(fd);
  return true;
}

}  // namespace

bool ReadWholeFile(const std::filesystem::path& path, uint64_t maxBytes, std::vector<uint8_t>& out,
                   std::string& error) {
  bool missing = false;
  return ReadFile(path, maxBytes, out, error, missing);
}

namespace {

WriteResult WritePiecesAtomically(const std::filesystem::path& path,
                                  std::initializer_list<std::span<const uint8_t>> pieces) {
  files::WriteOutcome w = files::WriteAtomically(path, pieces);
  WriteResult result;
  result.ok = w.ok;
  result.error = std::move(w.error);
  return result;
}

}  // namespace

WriteResult WriteFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  return WritePiecesAtomically(path, {bytes});
}

LoadResult LoadWorldFile(const std::filesystem::path& path, const ReadExpectations& expect) {
  LoadResult result;
  uint64_t cap = kMaxSaveFileBytes;
  if (expect.mapDims) {
    const auto& d = *expect.mapDims;
    if (d[0] >= 0 && d[1] >= 0 && d[2] >= 0)
      cap = uint64_t(uint32_t(d[0])) * uint32_t(d[1]) * uint32_t(d[2]) + (uint64_t{1} << 20);
  }
  BlockBytes bytes;
  bool missing = false;
  if (!ReadFile(path, cap, bytes, result.error, missing)) {
    if (missing) {
      result.status = LoadStatus::Missing;
      result.error.clear();
    }
    return result;
  }
  ReadResult r = DeserializeTaking(std::move(bytes), expect);
  if (!r) {
    result.error = std::move(r.error);
    return result;
  }
  result.status = LoadStatus::Loaded;
  result.data = std::move(r.data);
  result.repaired = std::move(r.repaired);
  return result;
}

namespace {

// Reads n bytes at offset `at`; false on an error or a file that ended early.
bool ReadAt(int fd, uint8_t* out, size_t n, uint64_t at) {
  size_t done = 0;
  while (done < n) {
    const ssize_t got = ::pread(fd, out + done, n - done, off_t(at + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += size_t(got);
  }
  return true;
}

// The straight read of LoadWorldFile with a block buffer. Empty when the
// file is not laid out as expected (the caller then reads it whole).
std::optional<LoadResult> LoadWithBlocksInPlace(const std::filesystem::path& path, const ReadExpectations& expect,
                                                BlockBytes& blocks) {
  if (!expect.mapDims) return std::nullopt;
  const auto& d = *expect.mapDims;
  if (d[0] <= 0 || d[1] <= 0 || d[2] <= 0) return std::nullopt;
  const uint64_t length = uint64_t(uint32_t(d[0])) * uint32_t(d[1]) * uint32_t(d[2]);
  // As every read of the file: no wait on a FIFO planted at the name, and
  // only a regular file (the whole read then says what is there).
  std::string error;
  const int fd = files::OpenRegularFile(path, O_RDONLY, error);
  if (fd < 0) return std::nullopt;
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  const uint64_t size = uint64_t(st.st_size), offset = OwnBlocksOffset();
  // Everything but the blocks is a few hundred bytes; anything larger is
  // some other layout, for the whole read to judge.
  if (size < length + offset || size - length > (uint64_t{1} << 20)) return std::nullopt;
  // The stream without its blocks is read and checked first, so that a file
  // of another layout never touches the buffer.
  std::vector<uint8_t> stream(size_t(size - length));
  if (!ReadAt(fd, stream.data(), size_t(offset), 0) ||
      !ReadAt(fd, stream.data() + offset, stream.size() - size_t(offset), offset + length))
    return std::nullopt;
  ReadResult r = DeserializeWithoutBlocks(stream, size_t(offset), size_t(length), expect);
  if (!r) return std::nullopt;
  try {
    blocks.resize(size_t(length));
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  if (!ReadAt(fd, blocks.data(), blocks.size(), offset)) {
    // The whole read says what went wrong.
    std::fill(blocks.begin(), blocks.end(), uint8_t{0});
    return std::nullopt;
  }
  LoadResult result;
  result.status = LoadStatus::Loaded;
  result.data = std::move(r.data);
  result.repaired = std::move(r.repaired);
  result.data->map->blocks = std::move(blocks);
  blocks.clear();
  return result;
}

}  // namespace

LoadResult LoadWorldFile(const std::filesystem::path& path, const ReadExpectations& expect, BlockBytes& blocks) {
  if (std::optional<LoadResult> straight = LoadWithBlocksInPlace(path, expect, blocks)) return std::move(*straight);
  return LoadWorldFile(path, expect);
}

WriteResult SaveWorldFileWithView(const std::filesystem::path& path, const WorldData& record,
                                  std::optional<WorldMapView> map) {
  std::vector<uint8_t> head, tail;
  WriteResult r = SerializeAround(record, map ? &*map : nullptr, kLibraryName, head, tail);
  // Returning here leaves the old save untouched, as nothing has been written yet.
  if (!r) return r;
  // The pieces only borrow their bytes, so `head`, `tail` and the caller's blocks must stay alive
  // and unchanged until the write returns. Without a map the middle piece is empty.
  return WritePiecesAtomically(path, {head, map ? map->blocks : std::span<const uint8_t>(), tail});
}

WriteResult SaveWorldFile(const std::filesystem::path& path, const WorldData& record) {
  return SaveWorldFileWithView(path, record, ViewOf(record.map ? &*record.map : nullptr));
}

std::optional<std::filesystem::path> KeepUnreadableFile(const std::filesystem::path& path, std::time_t when,
                                                        std::string& error) {
  return files::KeepAside(path, "unreadable", when, error);
}

}  // namespace bh::save
