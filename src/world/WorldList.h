// The player's worlds in the data folder. The first world is the one the game
// always had: "general.data" in the data folder itself. Every further world
// has its own folder, worlds/world-N, holding a save file of the same name
// and format. Folder names are numbered, never made from what the player
// typed, so a name cannot point the game at another path. Beside each save a
// small text file keeps the world's name, the seed it was made from and when
// it was last played; the save record itself is unchanged.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace bh::worlds {

inline constexpr const char* kWorldsFolder = "worlds";
inline constexpr const char* kInfoFileName = "world.info";
inline constexpr size_t kMaxNameBytes = 40;

struct WorldEntry {
  std::string id;                // "" for the first world, else its folder name ("world-2")
  std::filesystem::path folder;  // where its save file lives
  std::string name;              // as shown
  int seed = -1;                 // the seed it was made from; -1 when unknown
  // What the player typed for the seed, when that is not the seed itself
  // (a word, or a number outside 0 .. 99 999); "" otherwise.
  std::string seedText;
  int64_t lastPlayed = 0;  // seconds since 1970; 0 when never
  bool saved = false;      // its save file exists
  // What could not be used of its info file ("" when all of it could); the
  // defaults stand for that part, and the file is only replaced by a save.
  std::string infoProblem;

  std::filesystem::path saveFile() const;
  // The folder relative to the data folder ("" for the first world).
  std::filesystem::path relativeFolder() const;
};

// The first world first (when it exists), then the others by number.
std::vector<WorldEntry> List(const std::filesystem::path& dataDir);
std::optional<WorldEntry> Find(const std::filesystem::path& dataDir, const std::string& id);

// A new, not yet generated world. The first world is made in the data folder
// when there is none yet; otherwise the next free number. Empty on failure
// (error says why).
std::optional<WorldEntry> Create(const std::filesystem::path& dataDir, const std::string& name, int seed,
                                 std::string& error, const std::string& typedSeed = "");
bool Rename(WorldEntry& world, const std::string& name, std::string& error);
// Removes the world's folder (for the first world: its save and info file,
// never the data folder) and nothing else.
bool Delete(const std::filesystem::path& dataDir, const WorldEntry& world, std::string& error);
// Notes the time the world was opened; the seed too, when one was generated.
bool MarkPlayed(WorldEntry& world, int64_t now, std::string& error);
bool SetSeed(WorldEntry& world, int seed, std::string& error);

// Printable, one line, at most kMaxNameBytes bytes of whole characters,
// trimmed; "New World" when nothing is left.
std::string CleanName(const std::string& typed);
// A typed seed: digits 0 .. 99 999 as they are, any other text turned into
// one by a fixed hash, so the same text always gives the same world. Empty
// text gives nothing (draw one instead).
std::optional<int> SeedFromText(const std::string& typed);
// The seed as the player should read it: "76995", or "424242 → 76995"
// when what they typed became another seed. Empty for nothing typed.
std::string SeedShown(int seed, const std::string& typed);
// What a typed seed becomes, for the dialog: "" while it is empty or the
// seed itself, else the typed text, an arrow and the seed.
std::string SeedEcho(const std::string& typed);
// The typed seed as kept: trimmed, one printable line of at most
// kMaxNameBytes bytes; "" when it is the seed itself.
std::string SeedTextFor(const std::string& typed, int seed);
// True for the ids List hands out; anything else is refused by Find.
bool IsWorldId(const std::string& id);

}  // namespace bh::worlds
