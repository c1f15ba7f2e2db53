// One game per data folder. The game holds an exclusive lock on a small file
// in its data folder for its whole run; a second game on the same folder, or
// the tool's commands that write there, find it taken and stop instead of
// blending their saves with the running game's. The lock is the kernel's
// (flock), so it goes away with the process however the process ends.
//
// The lock is taken on any lock file that can be opened at all: one left
// behind by another user (a run under sudo) or on a read-only mount opens
// read-only, and a read-only descriptor locks the same. A lock name that is
// not a regular file (a folder, a FIFO, a symbolic link, which is never
// followed) is refused: a run that cannot lock its folder must not write it.
#pragma once

#include <filesystem>
#include <string>

namespace bh {

class DataFolderLock {
 public:
  enum class State { Held, Busy, Failed };
  static constexpr const char* kFileName = "blockhaven.lock";

  // Takes the lock without waiting. Busy: another process holds it.
  // Failed: the lock file cannot be opened or is not a regular file
  // (`error` says why).
  static DataFolderLock Acquire(const std::filesystem::path& dataDir);

  // Whether this process can make and replace files in `dir` at all; `why`
  // says why not (a read-only mount, permissions). A folder nobody here can
  // write needs no lock to be safe from us.
  static bool CanWriteFolder(const std::filesystem::path& dir, std::string& why);

  DataFolderLock() = default;
  DataFolderLock(DataFolderLock&& other) noexcept;
  DataFolderLock& operator=(DataFolderLock&& other) noexcept;
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;
  ~DataFolderLock();

  State state() const { return state_; }
  bool held() const { return state_ == State::Held; }
  const std::string& error() const { return error_; }
  void Release();

 private:
  int fd_ = -1;
  State state_ = State::Failed;
  std::string error_;
};

// What the tool says when the game holds the folder it was asked to change.
inline constexpr const char* kDataFolderBusyText = "Blockhaven is running with this data folder; quit it first";

}  // namespace bh
