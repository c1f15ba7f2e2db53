// The game's preference store: one SQLite file ("prefs.sqlite") in the data
// folder. Reads and writes work on memory; changes reach the file in one
// transaction on each Save(), at Close() (and destruction), and within a
// minute of the first unsaved write, checked on Tick().
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <variant>

#include "platform/core/Log.h"
#include "platform/engine/PreferenceValues.h"
#include "platform/engine/Services.h"

struct sqlite3;

namespace bh {

class SqlitePreferenceStore : public PreferenceStore {
 public:
  // Seconds on a steady clock; tests pass their own.
  using Clock = std::function<double()>;
  // Told, in words for the player, when progress cannot reach the file (it
  // cannot be opened, is refused, or a save fails); the log has the detail.
  using ProblemHandler = std::function<void(const std::string&)>;
  static constexpr const char* kFileName = "prefs.sqlite";
  static constexpr double kAutoSaveSeconds = 60.0;

  SqlitePreferenceStore(std::filesystem::path file, Log& log, Clock clock = {}, ProblemHandler onProblem = {});
  ~SqlitePreferenceStore() override;
  SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
  SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

  bool HasKey(const std::string& key) const override { return values_.Has(key); }
  int GetInt(const std::string& key, int defaultValue = 0) const override;
  float GetFloat(const std::string& key, float defaultValue = 0.0f) const override;
  std::string GetString(const std::string& key, const std::string& defaultValue = "") const override;
  bool SetInt(const std::string& key, int value) override;
  bool SetFloat(const std::string& key, float value) override;
  bool SetString(const std::string& key, const std::string& value) override;
  void DeleteKey(const std::string& key) override;
  void DeleteAll() override;
  void Save() override;
  std::vector<Entry> Entries() const override;
  void Tick(double gameSeconds) override;

  // Commits what is unsaved and closes the file; later writes stay in memory
  // until the next Save(), which reopens it.
  void Close();
  bool HasUnsavedChanges() const { return deleteAllPending_ || !dirty_.empty(); }
  // False while the file exists but could not be read (busy, or a failing
  // disk): until it is read, nothing is written over it.
  bool loaded() const { return loaded_; }
  const std::filesystem::path& file() const { return file_; }

 private:
  bool Open();
  // Reads the file into memory: at opening, and again before the first
  // write when it could not be read then. False while it cannot be read.
  bool Load();
  int ReadFile(PreferenceValues::Map& out, std::string& problem);
  void MoveAside(const std::string& reason);
  bool Commit();
  void MarkDirty(const std::string& key);
  void CloseHandle();
  void Problem(const std::string& text);
  // False when something other than a regular file is at the store's name:
  // SQLite must not open it (a FIFO would hang, a link would be followed).
  bool NameIsUsable();

  std::filesystem::path file_;
  Log& log_;
  Clock clock_;
  ProblemHandler onProblem_;
  std::string refusedAs_;  // what was found at the name when last refused
  sqlite3* db_ = nullptr;
  PreferenceValues values_;
  std::set<std::string> dirty_;
  bool deleteAllPending_ = false;
  bool loaded_ = false;
  bool readFailed_ = false;
  double firstUnsavedAt_ = 0;
};

// Opens (or creates) the store in the data folder, creating the folder too.
std::shared_ptr<SqlitePreferenceStore> OpenSqlitePreferenceStore(const std::filesystem::path& dataDir, Log& log,
                                                                 SqlitePreferenceStore::ProblemHandler onProblem = {});

}  // namespace bh
