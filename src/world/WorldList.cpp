/*
 * Keeps the player's worlds as folders on disk with no index and no cache: List walks the data
 * folder on every call and Find searches a fresh List. Describe builds an entry by setting
 * defaults and then letting ReadInfo overlay what the info file holds. Create, Rename, MarkPlayed
 * and SetSeed all end in WriteInfo, which writes the whole info file from the entry, so the entry
 * passed in must carry every field that is to be kept. Failures come back as an empty or false
 * result with the reason in the error string.
 */
#include "world/WorldList.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/services/FileSafety.h"
#include "world/save/WorldSaveFile.h"

namespace bh::worlds {

namespace fs = std::filesystem;

namespace {

constexpr const char* kIdPrefix = "world-";

// The number of a "world-N" id (N from 2), or 0.
int NumberOf(const std::string& id) {
  const size_t prefix = std::char_traits<char>::length(kIdPrefix);
  // At most six characters may follow the prefix, so the number always fits an int.
  if (id.size() <= prefix || id.size() > prefix + 6 || id.compare(0, prefix, kIdPrefix) != 0) return 0;
  // A leading zero is refused so that each number has one spelling; "world-02" would otherwise
  // give 2 just like "world-2".
  if (id[prefix] == '0') return 0;
  int n = 0;
  auto [end, ec] = std::from_chars(id.data() + prefix, id.data() + id.size(), n);
  // The digits must run to the end: "world-3x" stops at the x and gives 0. "world-1" gives 0 too,
  // because the first world goes by the empty id.
  if (ec != std::errc() || end != id.data() + id.size() || n < 2) return 0;
  return n;
}

// Succeeds only when the whole text is one number. On "12x" it returns false with 12 already in
// out, so callers must test the result before using it.
bool ReadInt64(const std::string& text, int64_t& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// Far more than the three short lines the game writes: anything larger is
// not ours and is not read into memory.
constexpr std::uintmax_t kMaxInfoBytes = 64 * 1024;

// Reads name, seed and last-played time from the info file; what is missing
// or unreadable keeps its default and is said in infoProblem.
void ReadInfo(WorldEntry& w) {
  const fs::path path = w.folder / kInfoFileName;
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec) return;  // no info file: the defaults stand
  if (size > kMaxInfoBytes) {
    w.infoProblem = path.string() + " is " + std::to_string(size) + " bytes, larger than any the game writes; not read";
    return;
  }
  std::ifstream in(path);
  if (!in) {
    w.infoProblem = path.string() + " cannot be read";
    return;
  }
  std::string line;
  int unused = 0;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    const size_t eq = line.find('=');
    // A line without '=' becomes a key with an empty value. The name and seedText branches test
    // for '=' as well, so a bare "name" counts as not understood instead of renaming the world.
    const std::string key = eq == std::string::npos ? line : line.substr(0, eq);
    const std::string value = eq == std::string::npos ? std::string() : line.substr(eq + 1);
    int64_t n = 0;
    if (key == "name" && eq != std::string::npos) {
      w.name = CleanName(value);
    } else if (key == "seed" && ReadInt64(value, n) && n >= 0 && n < 100000) {
      w.seed = int(n);
    } else if (key == "seedText" && eq != std::string::npos) {
      // Passing -1 cleans the text without comparing it to a valid seed, so it does not matter
      // whether the seed line comes before or after this one.
      w.seedText = SeedTextFor(value, -1);
    } else if (key == "lastPlayed" && ReadInt64(value, n) && n >= 0) {
      w.lastPlayed = n;
    } else {
      ++unused;
    }
  }
  if (unused > 0)
    w.infoProblem = path.string() + ": " + std::to_string(unused) + " line(s) not understood; their defaults stand";
}

bool WriteInfo(const WorldEntry& w, std::string& error) {
  std::ostringstream out;
  // The name is written unescaped; one field per line works because CleanName has dropped line
  // breaks.
  out << "name=" << w.name << "\n";
  // Fields that are unknown are left out, so reading the file back gives them their defaults
  // again. The seed text goes in only beside a seed.
  if (w.seed >= 0) out << "seed=" << w.seed << "\n";
  if (w.seed >= 0 && !w.seedText.empty()) out << "seedText=" << w.seedText << "\n";
  if (w.lastPlayed > 0) out << "lastPlayed=" << w.lastPlayed << "\n";
  std::error_code ec;
  fs::create_directories(w.folder, ec);
  auto written = files::WriteAtomically(w.folder / kInfoFileName, out.str());
  if (!written) error = written.error;
  return bool(written);
}

WorldEntry Describe(const fs::path& dataDir, const std::string& id, int number) {
  WorldEntry w;
  w.id = id;
  w.folder = id.empty() ? dataDir : dataDir / kWorldsFolder / id;
  w.name = id.empty() ? "My World" : "World " + std::to_string(number);
  std::error_code ec;
  w.saved = fs::exists(w.saveFile(), ec);
  // Runs after the default name is set, so that a name in the info file replaces it.
  ReadInfo(w);
  return w;
}

// Either file is enough: a first world that was created but not yet generated has only its info
// file and still counts.
bool FirstWorldExists(const fs::path& dataDir) {
  std::error_code ec;
  return fs::exists(dataDir / std::string(save::kSaveFileName), ec) || fs::exists(dataDir / kInfoFileName, ec);
}

}  // namespace

fs::path WorldEntry::saveFile() const { return folder / std::string(save::kSaveFileName); }

fs::path WorldEntry::relativeFolder() const { return id.empty() ? fs::path() : fs::path(kWorldsFolder) / id; }

bool IsWorldId(const std::string& id) { return id.empty() || NumberOf(id) > 0; }

std::vector<WorldEntry> List(const fs::path& dataDir) {
  std::vector<WorldEntry> out;
  if (FirstWorldExists(dataDir)) out.push_back(Describe(dataDir, "", 1));
  std::vector<std::pair<int, std::string>> numbered;
  std::error_code ec;
  // A missing worlds folder sets ec instead of throwing, and the loop then does not run.
  for (fs::directory_iterator it(dataDir / kWorldsFolder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string id = it->path().filename().string();
    // Only folders of our own naming; a symbolic link is not followed.
    if (const int n = NumberOf(id); n > 0 && it->is_directory(ec) && !it->is_symlink(ec)) numbered.push_back({n, id});
  }
  // Pairs sort by number first, so world-10 comes after world-9; sorted as text it would come
  // before world-2.
  std::sort(numbered.begin(), numbered.end());
  for (auto& [n, id] : numbered) out.push_back(Describe(dataDir, id, n));
  return out;
}

std::optional<WorldEntry> Find(const fs::path& dataDir, const std::string& id) {
  if (!IsWorldId(id)) return std::nullopt;
  for (WorldEntry& w : List(dataDir))
    if (w.id == id) return w;
  return std::nullopt;
}

std::optional<WorldEntry> Create(const fs::path& dataDir, const std::string& name, int seed, std::string& error,
                                 const std::string& typedSeed) {
  WorldEntry w;
  w.name = CleanName(name);
  // A seed outside 0 to 99999 is kept as unknown, and the typed text is then dropped with it.
  w.seed = seed >= 0 && seed < 100000 ? seed : -1;
  if (w.seed >= 0) w.seedText = SeedTextFor(typedSeed, w.seed);
  std::error_code ec;
  // The data folder itself is used whenever it holds neither file of a first world, even if
  // numbered worlds exist; the id then stays empty.
  if (!FirstWorldExists(dataDir)) {
    w.folder = dataDir;
  } else {
    int next = 2;
    // One past the highest number in use: with world-2 and world-5 present, next is 6. The first
    // world's empty id counts as 0 and cannot raise it.
    for (const WorldEntry& e : List(dataDir)) next = std::max(next, NumberOf(e.id) + 1);
    for (;; ++next) {
      w.id = kIdPrefix + std::to_string(next);
      w.folder = dataDir / kWorldsFolder / w.id;
      fs::create_directories(w.folder.parent_path(), ec);
      // create_directory says false for a folder already there: take the next.
      if (fs::create_directory(w.folder, ec)) break;
      // No folder was made and there is an error, so higher numbers would most likely fail the
      // same way; stopping here keeps the loop from running on.
      if (ec) {
        error = "cannot make " + w.folder.string() + ": " + ec.message();
        return std::nullopt;
      }
    }
  }
  // The info file is what makes a new first world show up in List, since it has no save yet.
  if (!WriteInfo(w, error)) return std::nullopt;
  return w;
}

bool Rename(WorldEntry& world, const std::string& name, std::string& error) {
  // The entry changes before the write, so it holds the new name even when false is returned.
  world.name = CleanName(name);
  return WriteInfo(world, error);
}

bool MarkPlayed(WorldEntry& world, int64_t now, std::string& error) {
  world.lastPlayed = now;
  return WriteInfo(world, error);
}

bool SetSeed(WorldEntry& world, int seed, std::string& error) {
  // Stored as given: callers pass 0 to 99999, the range ReadInfo accepts. A negative seed makes
  // WriteInfo leave the seed line out.
  world.seed = seed;
  world.seedText.clear();  // a drawn seed: nothing typed stands for it
  return WriteInfo(world, error);
}

bool Delete(const fs::path& dataDir, const WorldEntry& world, std::string& error) {
  std::error_code ec;
  if (world.id.empty()) {
    // Removing a file that is not there is no error, so a world with just one of the two files can
    // be deleted. The info file goes last; if that fails, the world is still listed.
    for (const fs::path& p : {dataDir / std::string(save::kSaveFileName), dataDir / fs::path(kInfoFileName)}) {
      fs::remove(p, ec);
      if (ec) {
        error = "cannot remove " + p.string() + ": " + ec.message();
        return false;
      }
    }
    return true;
  }
  // Only a folder of our own naming, directly under worlds/.
  if (!IsWorldId(world.id)) {
    error = "not a world: " + world.id;
    return false;
  }
  const fs::path folder = dataDir / kWorldsFolder / world.id;
  // List does not show linked folders, and this keeps Delete to the same rule.
  if (fs::is_symlink(folder, ec)) {
    error = folder.string() + " is a link, not a world folder";
    return false;
  }
  fs::remove_all(folder, ec);
  if (ec) {
    error = "cannot remove " + folder.string() + ": " + ec.message();
    return false;
  }
  return true;
}

namespace {

// Whole printable characters of `typed`, at most kMaxNameBytes bytes, trimmed.
std::string CleanLine(const std::string& typed) {
  std::string out;
  for (size_t i = 0; i < typed.size();) {
    const unsigned char c = static_cast<unsigned char>(typed[i]);
    // The high bits of the first byte give the character's length: 0xC3 >> 5 is 6, so two bytes. A
    // continuation byte such as 0x80 fits no case and gives 0.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    bool whole = len > 0 && i + len <= typed.size();
    for (size_t k = 1; whole && k < len; ++k) whole = (static_cast<unsigned char>(typed[i + k]) & 0xC0) == 0x80;
    if (!whole) {  // a stray byte of broken text
      // Steps one byte, not len, so a good character right after a broken lead byte is kept.
      ++i;
      continue;
    }
    if (len == 1 && (c < 0x20 || c == 0x7F)) {  // control characters, line breaks among them
      ++i;
      continue;
    }
    // Stops before a character that does not fit rather than splitting it: with 39 bytes kept, a
    // two-byte one would make 41.
    if (out.size() + len > kMaxNameBytes) break;
    out.append(typed, i, len);
    i += len;
  }
  const size_t a = out.find_first_not_of(' '), b = out.find_last_not_of(' ');
  return a == std::string::npos ? std::string() : out.substr(a, b - a + 1);
}

}  // namespace

std::string CleanName(const std::string& typed) {
  std::string out = CleanLine(typed);
  return out.empty() ? "New World" : out;
}

std::string SeedTextFor(const std::string& typed, int seed) {
  std::string t = CleanLine(typed);
  // Compared as text, so "007" typed for seed 7 is kept, while "7" gives an empty string.
  if (t == std::to_string(seed)) return "";
  return t;
}

std::string SeedShown(int seed, const std::string& typed) {
  if (seed < 0) return "";
  const std::string t = SeedTextFor(typed, seed);
  return t.empty() ? std::to_string(seed) : t + " \u2192 " + std::to_string(seed);
}

std::string SeedEcho(const std::string& typed) {
  std::optional<int> seed = SeedFromText(typed);
  if (!seed) return "";
  const std::string t = SeedTextFor(typed, *seed);
  return t.empty() ? "" : SeedShown(*seed, t);
}

std::optional<int> SeedFromText(const std::string& typed) {
  const size_t a = typed.find_first_not_of(' '), b = typed.find_last_not_of(' ');
  if (a == std::string::npos) return std::nullopt;
  const std::string t = typed.substr(a, b - a + 1);
  int n = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
  // "00042" gives 42; "-5", "100000" and "12a" fall through to the hash.
  if (ec == std::errc() && end == t.data() + t.size() && n >= 0 && n < 100000) return n;
  // FNV-1a: fixed on every machine, unlike std::hash.
  uint32_t h = 2166136261u;
  for (unsigned char c : t) h = (h ^ c) * 16777619u;
  // The remainder puts hashed seeds in the same 0 to 99999 range as typed ones.
  return int(h % 100000u);
}

}  // namespace bh::worlds
