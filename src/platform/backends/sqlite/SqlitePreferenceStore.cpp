#include "platform/backends/sqlite/SqlitePreferenceStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <system_error>

#include "platform/services/FileSafety.h"

namespace bh {

namespace {
enum StoredKind { kInt = 0, kFloat = 1, kString = 2 };

const char* kCreate = "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)";

double SteadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Owns one prepared statement.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool ok() const { return rc_ == SQLITE_OK; }
  int rc() const { return rc_; }
  sqlite3_stmt* get() const { return stmt_; }
  void BindText(int i, const std::string& s) {
    sqlite3_bind_text(stmt_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_;
};

// An empty or missing file is a new store; otherwise the file must start
// with the SQLite header. A file that cannot be opened or read at all (a
// permission left by another user, a failing disk) says nothing about what
// it holds: that is `error`, never "not a database". Only called once the
// name holds a regular file.
enum class Header { kDatabase, kNotADatabase, kUnreadable };
Header ReadHeader(const std::filesystem::path& file, std::string& error) {
  bool missing = false;
  const int fd = files::OpenRegularFile(file, O_RDONLY, error, &missing, false);
  if (fd < 0) return missing ? Header::kDatabase : Header::kUnreadable;
  static const char header[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
  std::string got;
  const bool read = files::ReadUpTo(fd, sizeof header, got);
  ::close(fd);
  if (!read) {
    error = "cannot read " + file.string() + ": " + std::strerror(errno);
    return Header::kUnreadable;
  }
  return got.empty() || (got.size() == sizeof header && std::memcmp(got.data(), header, sizeof header) == 0)
             ? Header::kDatabase
             : Header::kNotADatabase;
}

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// Errors that mean the file is not a store we can read, as opposed to one
// that is busy or on a disk that failed for the moment.
bool Unreadable(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_ERROR || primary == SQLITE_FORMAT ||
         primary == SQLITE_SCHEMA;
}
}  // namespace

SqlitePreferenceStore::SqlitePreferenceStore(std::filesystem::path file, Log& log, Clock clock,
                                             ProblemHandler onProblem)
    : file_(std::move(file)),
      log_(log),
      clock_(clock ? std::move(clock) : Clock(SteadySeconds)),
      onProblem_(std::move(onProblem)) {
  Load();
}

SqlitePreferenceStore::~SqlitePreferenceStore() { Close(); }

void SqlitePreferenceStore::Problem(const std::string& text) {
  if (onProblem_) onProblem_(text);
}

bool SqlitePreferenceStore::NameIsUsable() {
  struct stat st {};
  if (::lstat(file_.c_str(), &st) != 0 || S_ISREG(st.st_mode)) {
    refusedAs_.clear();
    return true;
  }
  const char* what = S_ISLNK(st.st_mode) ? "a symbolic link" : S_ISDIR(st.st_mode) ? "a folder" : "not a regular file";
  // Every save asks again; the answer is said once.
  if (refusedAs_ == what) return false;
  refusedAs_ = what;
  log_.Error("Preference store: " + file_.string() + " is " + what +
             "; it is left alone and changes stay in memory for this run");
  Problem("The progress file " + file_.string() + " is " + what + ", so progress cannot be saved. Remove it and " +
          "start the game again; this run's progress is kept until you quit.");
  return false;
}

bool SqlitePreferenceStore::Open() {
  if (db_) return true;
  std::error_code ec;
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
  if (!NameIsUsable()) return false;
  // No link is followed at the name (checked above, and again by SQLite as
  // it opens, so a link planted in between is refused too).
  int rc = sqlite3_open_v2(file_.string().c_str(), &db_,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
  if (rc != SQLITE_OK) {
    const std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    log_.Error("Preference store: cannot open " + file_.string() + ": " + why + "; changes stay in memory for now");
    Problem("The progress file " + file_.string() + " cannot be opened (" + why +
            "). This run's progress is kept until you quit, but it is not saved.");
    CloseHandle();
    return false;
  }
  sqlite3_busy_timeout(db_, 2000);
  return true;
}

void SqlitePreferenceStore::CloseHandle() {
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

int SqlitePreferenceStore::ReadFile(PreferenceValues::Map& loaded, std::string& problem) {
  // quick_check also makes SQLite read the header, so a file of anything
  // else fails here rather than at the first save.
  int rc;
  {
    Statement check(db_, "PRAGMA quick_check");
    rc = check.rc();
    if (check.ok()) {
      rc = sqlite3_step(check.get());
      if (rc == SQLITE_ROW) {
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
        std::string result = text ? text : "";
        if (result != "ok") {
          problem = "integrity check: " + result;
          rc = SQLITE_CORRUPT;
        } else {
          rc = SQLITE_OK;
        }
      }
    }
    if (rc != SQLITE_OK && problem.empty()) problem = sqlite3_errmsg(db_);
  }
  if (rc == SQLITE_OK && !Exec(db_, kCreate)) {
    rc = sqlite3_errcode(db_);
    problem = sqlite3_errmsg(db_);
  }
  if (rc == SQLITE_OK) {
    Statement select(db_, "SELECT key, kind, value FROM prefs");
    rc = select.rc();
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
      rc = select.ok() ? sqlite3_step(select.get()) : select.rc();
      if (rc != SQLITE_ROW) break;
      sqlite3_stmt* s = select.get();
      auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      std::string key(keyText ? keyText : "", static_cast<size_t>(sqlite3_column_bytes(s, 0)));
      int kind = sqlite3_column_int(s, 1);
      if (kind == kInt) {
        loaded[key] = static_cast<int>(sqlite3_column_int64(s, 2));
      } else if (kind == kFloat) {
        // SQLite keeps NaN as NULL.
        loaded[key] = sqlite3_column_type(s, 2) == SQLITE_NULL ? std::numeric_limits<float>::quiet_NaN()
                                                               : static_cast<float>(sqlite3_column_double(s, 2));
      } else if (kind == kString) {
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
        loaded[key] = std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(s, 2)));
      } else {
        // Left in the file untouched; only this run does without it.
        log_.Error("Preference store: skipping entry \"" + key + "\" of unknown kind " + std::to_string(kind));
      }
    }
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
    if (rc != SQLITE_OK) problem = sqlite3_errmsg(db_);
  }
  return rc;
}

bool SqlitePreferenceStore::Load() {
  if (!NameIsUsable()) return false;
  // Anything without the database header is set aside before SQLite sees
  // it: SQLite would otherwise discard a journal lying beside it.
  std::string problem;
  const Header header = ReadHeader(file_, problem);
  if (header == Header::kNotADatabase) {
    MoveAside("not an SQLite database file");
    return loaded_;
  }
  PreferenceValues::Map stored;
  int rc = SQLITE_OK;
  if (header == Header::kUnreadable) {
    rc = SQLITE_IOERR;
  } else {
    if (!Open()) return false;
    rc = ReadFile(stored, problem);
  }
  if (rc != SQLITE_OK) {
    if (Unreadable(rc)) {
      MoveAside(problem);
      return loaded_;
    }
    log_.Error("Preference store: " + std::string(readFailed_ ? "still cannot read " : "cannot read ") +
               file_.string() + ": " + problem +
               "; changes stay in memory and nothing is written over the file until it can be read");
    readFailed_ = true;
    CloseHandle();
    return false;
  }
  // A run that could not read the file at start went on from defaults, so
  // what the file holds is the player's real progress and wins; keys it lacks
  // keep this run's values. Erasing everything was asked for knowingly, so it
  // stands. (At start nothing is in memory yet and this is a plain load.)
  if (!deleteAllPending_) {
    for (auto& [key, value] : stored) {
      values_.Set(key, std::move(value));
      dirty_.erase(key);
    }
  }
  loaded_ = true;
  if (readFailed_)
    log_.Info("Preference store: read " + file_.string() + " at last; its stored values replace this run's defaults");
  return true;
}

void SqlitePreferenceStore::MoveAside(const std::string& reason) {
  CloseHandle();
  std::string error;
  auto aside = files::KeepAside(file_, "corrupt", std::time(nullptr), error);
  if (!aside) {
    log_.Error("Preference store " + file_.string() + " is not a readable store (" + reason +
               ") and could not be moved aside: " + error + "; running without saving");
    Problem("The progress file " + file_.string() + " cannot be read and cannot be moved aside (" + error +
            "), so progress is not saved in this run.");
    return;
  }
  // A journal left beside the old file would be replayed into the new one.
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    if (!files::KeepCompanionAside(file_.string() + suffix, *aside, suffix, error))
      log_.Error("Preference store: " + error);
  }
  log_.Error("Preference store " + file_.string() + " is not a readable store (" + reason + "); moved it to " +
             aside->string() + " and started an empty store");
  // Nothing of the player's is left at this path, so this run may write there.
  loaded_ = true;
  if (Open() && !Exec(db_, kCreate)) {
    log_.Error("Preference store: cannot create " + file_.string() + ": " + sqlite3_errmsg(db_));
    CloseHandle();
  }
}

int SqlitePreferenceStore::GetInt(const std::string& key, int defaultValue) const {
  return values_.GetInt(key, defaultValue);
}

float SqlitePreferenceStore::GetFloat(const std::string& key, float defaultValue) const {
  return values_.GetFloat(key, defaultValue);
}

std::string SqlitePreferenceStore::GetString(const std::string& key, const std::string& defaultValue) const {
  return values_.GetString(key, defaultValue);
}

void SqlitePreferenceStore::MarkDirty(const std::string& key) {
  if (!HasUnsavedChanges()) firstUnsavedAt_ = clock_();
  dirty_.insert(key);
}

bool SqlitePreferenceStore::SetInt(const std::string& key, int value) {
  values_.Set(key, value);
  MarkDirty(key);
  return true;
}

bool SqlitePreferenceStore::SetFloat(const std::string& key, float value) {
  values_.Set(key, value);
  MarkDirty(key);
  return true;
}

bool SqlitePreferenceStore::SetString(const std::string& key, const std::string& value) {
  values_.Set(key, value);
  MarkDirty(key);
  return true;
}

void SqlitePreferenceStore::DeleteKey(const std::string& key) {
  if (values_.Erase(key)) MarkDirty(key);
}

void SqlitePreferenceStore::DeleteAll() {
  if (!HasUnsavedChanges()) firstUnsavedAt_ = clock_();
  values_.Clear();
  dirty_.clear();
  deleteAllPending_ = true;
}

std::vector<PreferenceStore::Entry> SqlitePreferenceStore::Entries() const { return values_.Entries(); }

bool SqlitePreferenceStore::Commit() {
  if (!HasUnsavedChanges()) return true;
  if (!loaded_ && !Load()) return false;
  if (!HasUnsavedChanges()) return true;
  if (!Open()) return false;
  auto fail = [&](const char* what) {
    const std::string why = sqlite3_errmsg(db_);
    log_.Error(std::string("Preference store: could not save to ") + file_.string() + " (" + what + "): " + why);
    Problem("Progress could not be saved to " + file_.string() + " (" + why +
            "). The game tries again; free some space or fix the folder.");
    Exec(db_, "ROLLBACK");
    return false;
  };
  if (!Exec(db_, "BEGIN IMMEDIATE")) return fail("begin");
  if (deleteAllPending_ && !Exec(db_, "DELETE FROM prefs")) return fail("delete all");
  {
    Statement upsert(db_, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)");
    Statement remove(db_, "DELETE FROM prefs WHERE key = ?1");
    if (!upsert.ok() || !remove.ok()) return fail("prepare");
    for (const std::string& key : dirty_) {
      const PreferenceValues::Value* value = values_.Find(key);
      Statement& st = value ? upsert : remove;
      sqlite3_reset(st.get());
      sqlite3_clear_bindings(st.get());
      st.BindText(1, key);
      if (value) {
        if (auto* i = std::get_if<int>(value)) {
          sqlite3_bind_int(st.get(), 2, kInt);
          sqlite3_bind_int(st.get(), 3, *i);
        } else if (auto* f = std::get_if<float>(value)) {
          sqlite3_bind_int(st.get(), 2, kFloat);
          sqlite3_bind_double(st.get(), 3, static_cast<double>(*f));
        } else {
          sqlite3_bind_int(st.get(), 2, kString);
          st.BindText(3, std::get<std::string>(*value));
        }
      }
      if (sqlite3_step(st.get()) != SQLITE_DONE) return fail("write");
    }
  }
  if (!Exec(db_, "COMMIT")) return fail("commit");
  dirty_.clear();
  deleteAllPending_ = false;
  return true;
}

void SqlitePreferenceStore::Save() {
  if (!Commit()) firstUnsavedAt_ = clock_();  // try again a minute from now
}

void SqlitePreferenceStore::Tick(double /*gameSeconds*/) {
  // The minute is measured on our own clock: the game clock stands still
  // while the game is paused, and unsaved progress must not wait for it.
  if (HasUnsavedChanges() && clock_() - firstUnsavedAt_ >= kAutoSaveSeconds) Save();
}

void SqlitePreferenceStore::Close() {
  if (HasUnsavedChanges()) Commit();
  CloseHandle();
}

std::shared_ptr<SqlitePreferenceStore> OpenSqlitePreferenceStore(const std::filesystem::path& dataDir, Log& log,
                                                                 SqlitePreferenceStore::ProblemHandler onProblem) {
  return std::make_shared<SqlitePreferenceStore>(dataDir / SqlitePreferenceStore::kFileName, log,
                                                 SqlitePreferenceStore::Clock{}, std::move(onProblem));
}

}  // namespace bh
