// The save file on disk: atomic replacement, the size cap, missing and
// unreadable files, and keeping an unreadable file aside.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "support/TestSupport.h"
#include "world/save/WorldSaveFile.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

Bytes Slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), {});
}

void Put(const fs::path& p, const Bytes& b) {
  std::ofstream f(p, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

bh::WorldData Sample(int seed) {
  bh::WorldData d;
  d.map = bh::WorldMap(16, 16, 16);
  for (size_t i = 0; i < d.map->blocks.size(); ++i) d.map->blocks[i] = static_cast<uint8_t>((i * 7 + seed) % 32);
  d.hotbar = {5, 13, 14, 15, 5, 23, 24, 1, 2};
  d.curHotbarSlot = seed % 9;
  d.music = true;
  d.gMode = 1;
  return d;
}

std::vector<fs::path> Listing(const fs::path& dir) {
  std::vector<fs::path> names;
  for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(SaveFile, SavesAndLoadsThroughTheDisk) {
  bh::test::TempDir dir;
  fs::path file = dir.path() / std::string(bh::save::kSaveFileName);

  EXPECT_EQ(bh::save::LoadWorldFile(file).status, bh::save::LoadStatus::Missing);

  ASSERT_TRUE(bh::save::SaveWorldFile(file, Sample(1)));
  ASSERT_TRUE(bh::save::SaveWorldFile(file, Sample(2)));  // replaces the first
  Bytes want;
  bh::save::Serialize(Sample(2), want);
  EXPECT_EQ(Slurp(file), want);
  EXPECT_EQ(Listing(dir.path()), std::vector<fs::path>{"general.data"});  // no temporary left behind

  bh::save::ReadExpectations expect;
  expect.mapDims = {16, 16, 16};
  expect.playableFields = true;
  auto r = bh::save::LoadWorldFile(file, expect);
  ASSERT_EQ(r.status, bh::save::LoadStatus::Loaded) << r.error;
  EXPECT_EQ(*r.data, Sample(2));

  // The blocks may come from outside the record.
  bh::WorldData fields = Sample(3);
  bh::WorldMap blocks = *fields.map;
  fields.map.reset();
  ASSERT_TRUE(bh::save::SaveWorldFileWithView(file, fields, bh::save::WorldMapView{16, 16, 16, blocks.blocks}));
  EXPECT_EQ(*bh::save::LoadWorldFile(file).data, Sample(3));
  ASSERT_TRUE(bh::save::SaveWorldFileWithView(file, fields, bh::save::WorldMapView{16, 16, 16, Sample(4).map->blocks}));
  bh::WorldData four = Sample(4);
  four.curHotbarSlot = fields.curHotbarSlot;
  EXPECT_EQ(*bh::save::LoadWorldFile(file).data, four);
  EXPECT_EQ(Listing(dir.path()), std::vector<fs::path>{"general.data"});
}

// With a buffer for the blocks, a file laid out as the game saves it has its
// blocks read straight into that buffer, which the record then owns; any
// other file is read whole, with the same outcome and message as without a
// buffer, and leaves the buffer as it was.
TEST(SaveFile, LoadsTheBlocksStraightIntoAGivenBuffer) {
  bh::test::TempDir dir;
  const fs::path file = dir.path() / "general.data";
  bh::save::ReadExpectations expect;
  expect.mapDims = {16, 16, 16};
  expect.playableFields = true;
  Bytes own, otherLibrary;
  ASSERT_TRUE(bh::save::Serialize(Sample(5), own));
  ASSERT_TRUE(bh::save::Serialize(Sample(5), otherLibrary, "Another, Version=1.2.3.4"));
  Bytes cut = own;
  cut.resize(cut.size() - 40);
  bh::save::ReadExpectations wider = expect;
  wider.mapDims = {16, 32, 16};

  struct Case {
    const char* what;
    std::optional<Bytes> file;
    size_t bufferSize;
    const bh::save::ReadExpectations& expect;
    bool straight;  // the blocks land in the given buffer
  } cases[] = {
      {"the game's own save", own, 16 * 16 * 16, expect, true},
      {"the game's own save, an empty buffer", own, 0, expect, true},
      {"another writer's longer head", otherLibrary, 16 * 16 * 16, expect, false},
      {"other dimensions than expected", own, 16 * 16 * 16, wider, false},
      {"a file cut short in its tail", cut, 16 * 16 * 16, expect, false},
      {"no file", std::nullopt, 16 * 16 * 16, expect, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ec;
    fs::remove(file, ec);
    if (c.file) Put(file, *c.file);
    const bh::save::LoadResult whole = bh::save::LoadWorldFile(file, c.expect);
    bh::BlockBytes buffer(c.bufferSize, 0xAB);
    const uint8_t* storage = buffer.data();
    const bh::save::LoadResult r = bh::save::LoadWorldFile(file, c.expect, buffer);
    EXPECT_EQ(r.status, whole.status);
    EXPECT_EQ(r.error, whole.error);
    ASSERT_EQ(r.data.has_value(), whole.data.has_value());
    if (r.data) {
      EXPECT_EQ(*r.data, *whole.data);
    }
    if (c.straight) {
      ASSERT_TRUE(r.data && r.data->map);
      EXPECT_TRUE(buffer.empty());
      if (c.bufferSize) {
        EXPECT_EQ(r.data->map->blocks.data(), storage);
      }
    } else {
      EXPECT_EQ(buffer, bh::BlockBytes(c.bufferSize, 0xAB));
    }
  }
}

TEST(SaveFile, UnreadableFilesFailWithAReason) {
  bh::test::TempDir dir;
  fs::path file = dir.path() / "general.data";
  Put(file, Bytes{'n', 'o', 't', ' ', 'a', ' ', 's', 'a', 'v', 'e'});
  auto r = bh::save::LoadWorldFile(file);
  EXPECT_EQ(r.status, bh::save::LoadStatus::Failed);
  EXPECT_NE(r.error.find("not a save stream"), std::string::npos) << r.error;

  // A folder where the file should be.
  fs::create_directory(dir.path() / "folder.data");
  r = bh::save::LoadWorldFile(dir.path() / "folder.data");
  EXPECT_EQ(r.status, bh::save::LoadStatus::Failed);
  EXPECT_NE(r.error.find("not a regular file"), std::string::npos) << r.error;

  // A file larger than the world it should hold is refused before it is read.
  bh::save::ReadExpectations small;
  small.mapDims = {16, 16, 16};
  fs::resize_file(file, 16 * 16 * 16 + (1 << 20) + 1);
  r = bh::save::LoadWorldFile(file, small);
  EXPECT_EQ(r.status, bh::save::LoadStatus::Failed);
  EXPECT_NE(r.error.find("more than the"), std::string::npos) << r.error;

  Bytes out;
  std::string error;
  EXPECT_FALSE(bh::save::ReadWholeFile(file, 100, out, error));
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(bh::save::ReadWholeFile(dir.path() / "absent", 100, out, error));
  EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

// Restores the file-size limit and the signal it raises when the test ends.
struct FileSizeLimit {
  rlimit old{};
  void (*oldHandler)(int);
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old);
    oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lim = old;
    lim.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lim);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
  }
};

TEST(SaveFile, AFailedWriteLeavesTheOldFileAsItWas) {
  bh::test::TempDir dir;
  fs::path file = dir.path() / "general.data";
  ASSERT_TRUE(bh::save::SaveWorldFile(file, Sample(1)));
  const Bytes before = Slurp(file);

  bh::WorldData big = Sample(2);
  big.map = bh::WorldMap(64, 64, 64);
  {
    // The disk fills up halfway through the new file.
    FileSizeLimit limit(before.size() + 1000);
    auto w = bh::save::SaveWorldFile(file, big);
    ASSERT_FALSE(w);
    EXPECT_NE(w.error.find("cannot write"), std::string::npos) << w.error;
  }
  EXPECT_EQ(Slurp(file), before);
  EXPECT_EQ(Listing(dir.path()), std::vector<fs::path>{"general.data"});

  // Whatever sits at a temporary-looking name beside the save is another
  // writer's: the save picks a name of its own and leaves that alone.
  fs::create_directory(dir.path() / "general.data.tmp");
  auto w = bh::save::SaveWorldFile(file, Sample(1));
  EXPECT_TRUE(w) << w.error;
  EXPECT_EQ(Slurp(file), before);
  EXPECT_TRUE(fs::is_directory(dir.path() / "general.data.tmp"));
  fs::remove(dir.path() / "general.data.tmp");

  // A record that cannot be serialized never touches the disk.
  bh::WorldData broken = Sample(3);
  broken.map->blocks.erase(broken.map->blocks.begin() + 5, broken.map->blocks.end());
  EXPECT_FALSE(bh::save::SaveWorldFile(file, broken));
  EXPECT_FALSE(bh::save::SaveWorldFileWithView(file, Sample(3), bh::save::WorldMapView{2, 2, 2, broken.map->blocks}));
  EXPECT_EQ(Slurp(file), before);

  EXPECT_FALSE(bh::save::WriteFileAtomically(dir.path() / "no-such-folder" / "general.data", before));
}

TEST(SaveFile, KeepsAnUnreadableFileAsideUnderATimestampedName) {
  bh::test::TempDir dir;
  fs::path file = dir.path() / "general.data";
  std::tm tm{};
  tm.tm_year = 2026 - 1900;
  tm.tm_mon = 11;
  tm.tm_mday = 23;
  tm.tm_hour = 7;
  tm.tm_min = 15;
  const std::time_t when = timegm(&tm);

  const Bytes first{1, 2, 3};
  const Bytes second{4, 5, 6};
  std::string error;
  Put(file, first);
  auto kept = bh::save::KeepUnreadableFile(file, when, error);
  ASSERT_TRUE(kept) << error;
  EXPECT_EQ(kept->filename(), "general.data.unreadable-20261223-071500");
  // A second bad file in the same second must not replace the first one kept.
  Put(file, second);
  auto kept2 = bh::save::KeepUnreadableFile(file, when, error);
  ASSERT_TRUE(kept2) << error;
  EXPECT_EQ(kept2->filename(), "general.data.unreadable-20261223-071500-2");
  EXPECT_EQ(Slurp(*kept), first);
  EXPECT_EQ(Slurp(*kept2), second);
  EXPECT_FALSE(fs::exists(file));

  EXPECT_FALSE(bh::save::KeepUnreadableFile(file, when, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
