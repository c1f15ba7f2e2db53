// The world save stream: byte-exact writing of the reference streams, reading
// them back, reading the same record in other layouts, and refusing bad
// streams with a message instead of crashing or over-allocating.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "support/TestSupport.h"
#include "world/save/Sha256.h"
#include "world/save/WorldSaveFile.h"

namespace {

using bh::WorldData;
using bh::WorldMap;
using Bytes = std::vector<uint8_t>;

Bytes ReadFixture(const std::string& name) {
  std::ifstream f(bh::test::Fixture("save/" + name), std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), {});
}

WorldData SmallWorld() {
  WorldData d;
  WorldMap m(2, 3, 4);
  for (int x = 0; x < 2; ++x)
    for (int y = 0; y < 3; ++y)
      for (int z = 0; z < 4; ++z) m.At(x, y, z) = static_cast<uint8_t>(100 * x + 10 * y + z);
  d.map = m;
  d.xPos = 1.5f;
  d.hotbar = {5, 13, 14, 15, 5, 23, 24, 1, 2};
  d.curHotbarSlot = 3;
  d.music = true;
  d.gMode = 2;
  d.invertMouse = false;
  return d;
}

WorldData NoMap() {
  WorldData d = SmallWorld();
  d.map.reset();
  return d;
}

// Writes streams by hand, so tests can lay out records the way another
// writer might (other ids, other order, objects in place).
struct Stream {
  Bytes b;
  Stream& U8(uint8_t v) {
    b.push_back(v);
    return *this;
  }
  Stream& I32(int32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    return *this;
  }
  Stream& F32(float v) { return I32(std::bit_cast<int32_t>(v)); }
  Stream& Str(const std::string& s) {
    uint32_t n = static_cast<uint32_t>(s.size());
    do {
      uint8_t c = n & 0x7f;
      n >>= 7;
      b.push_back(c | (n ? 0x80 : 0));
    } while (n);
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  Stream& Raw(std::span<const uint8_t> r) {
    b.insert(b.end(), r.begin(), r.end());
    return *this;
  }
  Stream& Header(int32_t root) { return U8(0).I32(root).I32(-1).I32(1).I32(0); }
  Stream& Library(int32_t id, const std::string& name) { return U8(12).I32(id).Str(name); }
  Stream& MapArray(int32_t id, const WorldMap& m) {
    return U8(7).I32(id).U8(2).I32(3).I32(m.x).I32(m.y).I32(m.z).U8(0).U8(2).Raw(m.blocks);
  }
  Stream& HotbarArray(int32_t id, const Bytes& h) {
    return U8(15).I32(id).I32(static_cast<int32_t>(h.size())).U8(2).Raw(h);
  }
  Stream& GraphicsMode(int32_t id, int32_t lib, int32_t value) {
    return U8(5).I32(id).Str("GraphicsMode").I32(1).Str("value__").U8(0).U8(8).I32(lib).I32(value);
  }
  // The root class; the map, hotbar and gMode values are written by the callbacks.
  Stream& Root(int32_t id, int32_t lib, const WorldData& d, const std::function<void(Stream&)>& map,
               const std::function<void(Stream&)>& hotbar, const std::function<void(Stream&)>& gMode,
               const std::string& className = "WorldData") {
    U8(5).I32(id).Str(className).I32(11);
    for (const char* n : {"map", "xPos", "yPos", "zPos", "playerYRot", "playerXRot", "hotbar", "curHotbarSlot", "music",
                          "gMode", "invertMouse"})
      Str(n);
    for (uint8_t t : {3, 0, 0, 0, 0, 0, 7, 0, 0, 4, 0}) U8(t);
    Str("System.Byte[,,]").U8(11).U8(11).U8(11).U8(11).U8(11).U8(2).U8(8).U8(1).Str("GraphicsMode").I32(lib).U8(1);
    I32(lib);
    map(*this);
    F32(d.xPos).F32(d.yPos).F32(d.zPos).F32(d.playerYRot).F32(d.playerXRot);
    hotbar(*this);
    I32(d.curHotbarSlot).U8(d.music);
    gMode(*this);
    return U8(d.invertMouse);
  }
  Stream& End() { return U8(11); }
};

auto Ref(int32_t id) {
  return [id](Stream& s) { s.U8(9).I32(id); };
}

TEST(SaveFormat, WritesTheReferenceStreamsByteForByte) {
  struct Case {
    const char* file;
    WorldData record;
  } cases[] = {{"small-world.data", SmallWorld()}, {"no-map.data", NoMap()}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.file);
    Bytes want = ReadFixture(c.file);
    ASSERT_FALSE(want.empty());
    Bytes got;
    ASSERT_TRUE(bh::save::Serialize(c.record, got));
    EXPECT_EQ(got, want);
    // The variant that takes the blocks from outside the record writes the same.
    WorldData fieldsOnly = c.record;
    fieldsOnly.map.reset();
    std::optional<bh::save::WorldMapView> view;
    if (c.record.map)
      view = bh::save::WorldMapView{c.record.map->x, c.record.map->y, c.record.map->z, c.record.map->blocks};
    Bytes viaView;
    ASSERT_TRUE(bh::save::SerializeWithView(fieldsOnly, view, viaView));
    EXPECT_EQ(viaView, want);
  }
}

TEST(SaveFormat, ReadsTheReferenceStreams) {
  auto small = bh::save::Deserialize(ReadFixture("small-world.data"));
  ASSERT_TRUE(small) << small.error;
  EXPECT_EQ(*small.data, SmallWorld());
  EXPECT_EQ(small.data->map->At(1, 2, 3), 123);
  auto noMap = bh::save::Deserialize(ReadFixture("no-map.data"));
  ASSERT_TRUE(noMap) << noMap.error;
  EXPECT_EQ(*noMap.data, NoMap());
  EXPECT_FALSE(noMap.data->map.has_value());
  // The loader's path, which keeps the file's buffer as the block array,
  // reads the same, with the blocks wherever they sit in the stream.
  for (const char* f : {"small-world.data", "no-map.data"}) {
    const Bytes read = ReadFixture(f);
    auto taken = bh::save::DeserializeTaking(bh::BlockBytes(read.begin(), read.end()));
    ASSERT_TRUE(taken) << f << ": " << taken.error;
    EXPECT_EQ(*taken.data, *bh::save::Deserialize(ReadFixture(f)).data) << f;
  }
  const Bytes whole = ReadFixture("small-world.data");
  auto broken = bh::save::DeserializeTaking(bh::BlockBytes(whole.begin(), whole.begin() + 40));
  EXPECT_FALSE(broken);
  EXPECT_NE(broken.error.find("the stream ends early"), std::string::npos) << broken.error;
}

TEST(SaveFormat, RoundTripsEveryFieldExactly) {
  WorldData d;
  EXPECT_EQ(d, WorldData{});
  // A fresh record: no blocks, no hotbar, every field at its default.
  Bytes b;
  ASSERT_TRUE(bh::save::Serialize(d, b));
  auto r = bh::save::Deserialize(b);
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(*r.data, d);

  std::mt19937 rng(7);
  WorldMap m(16, 32, 48);
  for (auto& v : m.blocks) v = static_cast<uint8_t>(rng());
  d.map = m;
  d.xPos = -0.0f;
  d.yPos = std::bit_cast<float>(0x00000001u);  // smallest subnormal
  d.zPos = 123456.789f;
  d.playerYRot = -359.99f;
  d.playerXRot = std::numeric_limits<float>::infinity();
  d.hotbar = {255, 0, 1, 2, 3, 4, 5, 6, 7};
  d.curHotbarSlot = -2147483647 - 1;
  d.music = false;
  d.gMode = 1;
  d.invertMouse = true;
  ASSERT_TRUE(bh::save::Serialize(d, b));
  r = bh::save::Deserialize(b);
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(*r.data, d);
  EXPECT_EQ(std::bit_cast<uint32_t>(r.data->xPos), 0x80000000u);
}

TEST(SaveFormat, ReadsOtherLibraryNamesIdsAndRecordOrders) {
  const WorldData want = SmallWorld();
  const std::string otherLib = "SomeGame.Saves, Version=3.1.4.1, Culture=neutral, PublicKeyToken=0123456789abcdef";

  // Our writer under another library name.
  Bytes viaWriter;
  ASSERT_TRUE(bh::save::Serialize(want, viaWriter, otherLib));

  // Arrays first, then the root; unusual ids; a second library for the enum.
  Stream arraysFirst;
  arraysFirst.Header(77).Library(1000, otherLib).MapArray(5, *want.map).HotbarArray(-3, want.hotbar);
  arraysFirst.Root(77, 1000, want, Ref(5), Ref(-3), [](Stream& s) { s.GraphicsMode(123456, 1000, 2); }).End();

  // Arrays written in place of the references, and a library record right
  // before the value that first needs it.
  Stream inPlace;
  inPlace.Header(1).Library(2, otherLib);
  inPlace
      .Root(
          1, 2, want, [&](Stream& s) { s.MapArray(40, *want.map); }, [&](Stream& s) { s.HotbarArray(41, want.hotbar); },
          [](Stream& s) { s.Library(9, "Enums").GraphicsMode(-42, 9, 2); })
      .End();

  // The enum as a separate object referenced from the root, and the root
  // record not first in the stream.
  Stream enumByRef;
  enumByRef.Header(3).Library(2, otherLib).HotbarArray(4, want.hotbar);
  enumByRef.Root(3, 2, want, Ref(8), Ref(4), Ref(9));
  enumByRef.GraphicsMode(9, 2, 2).MapArray(8, *want.map).End();

  // The enum reusing the class description of an earlier GraphicsMode object.
  Stream reusedClass;
  reusedClass.Header(1).Library(2, otherLib).GraphicsMode(50, 2, 0);
  reusedClass.Root(1, 2, want, Ref(3), Ref(4), [](Stream& s) { s.U8(1).I32(-60).I32(50).I32(2); });
  reusedClass.MapArray(3, *want.map).HotbarArray(4, want.hotbar).End();

  struct Case {
    const char* name;
    Bytes bytes;
  } cases[] = {{"writer, other library", viaWriter},
               {"reused class description", reusedClass.b},
               {"arrays before root", arraysFirst.b},
               {"objects in place", inPlace.b},
               {"enum by reference", enumByRef.b}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = bh::save::Deserialize(c.bytes);
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(*r.data, want);
  }
}

TEST(SaveFormat, EveryCutOfTheReferenceStreamsFails) {
  for (const char* file : {"small-world.data", "no-map.data"}) {
    Bytes full = ReadFixture(file);
    for (size_t n = 0; n < full.size(); ++n) {
      auto r = bh::save::Deserialize(std::span<const uint8_t>(full.data(), n));
      ASSERT_FALSE(r) << file << " cut at " << n;
      bool saysShort =
          r.error.find("ends early") != std::string::npos || r.error.find("bytes left") != std::string::npos;
      EXPECT_TRUE(saysShort) << file << " cut at " << n << ": " << r.error;
    }
  }
}

TEST(SaveFormat, RandomAndMangledBytesNeverCrash) {
  // Pure noise, with and without a valid header in front.
  const Bytes small = ReadFixture("small-world.data");
  const Bytes header(small.begin(), small.begin() + 17);
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    std::mt19937 rng(seed);
    Bytes noise(rng() % 2048);
    for (auto& v : noise) v = static_cast<uint8_t>(rng());
    auto r = bh::save::Deserialize(noise);
    EXPECT_FALSE(r) << "seed " << seed;
    EXPECT_FALSE(r.error.empty());
    Bytes withHeader = header;
    withHeader.insert(withHeader.end(), noise.begin(), noise.end());
    EXPECT_FALSE(bh::save::Deserialize(withHeader)) << "seed " << seed;
  }
  // The reference stream with a few bytes changed: whatever comes back must
  // be a consistent record or a message.
  for (uint32_t seed = 1; seed <= 3000; ++seed) {
    std::mt19937 rng(seed);
    Bytes b = small;
    int flips = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < flips; ++i) b[rng() % b.size()] = static_cast<uint8_t>(rng());
    auto r = bh::save::Deserialize(b);
    if (r) {
      if (r.data->map) {
        EXPECT_EQ(r.data->map->blocks.size(), size_t(r.data->map->x) * r.data->map->y * r.data->map->z);
      }
    } else {
      EXPECT_FALSE(r.error.empty());
    }
  }
}

// Patches the reference stream at an offset.
Bytes Patched(size_t at, const Bytes& with, const char* file = "small-world.data") {
  Bytes b = ReadFixture(file);
  std::copy(with.begin(), with.end(), b.begin() + static_cast<ptrdiff_t>(at));
  return b;
}
Bytes Le(int32_t v) {
  Bytes b;
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
  return b;
}

TEST(SaveFormat, RefusesBadStreamsWithAMessage) {
  const WorldData d = SmallWorld();
  // Deeply nested objects in place must not exhaust the stack.
  Stream deep;
  deep.Header(1).Library(2, "L");
  for (int i = 0; i < 100000; ++i) deep.U8(5).I32(10 + i).Str("C").I32(1).Str("m").U8(2).I32(2);
  // An object array claiming two billion slots filled by one run of nulls:
  // nothing may be allocated per slot.
  Stream nulls;
  nulls.Header(1).Library(2, "L").U8(16).I32(5).I32(0x7fffffff).U8(14).I32(0x7fffffff).End();
  // Dimensions whose product wraps to zero in 64 bits.
  bh::WorldMap wrapping;
  wrapping.x = 1 << 30;
  wrapping.y = 64;
  wrapping.z = 1 << 28;
  Stream wraps;
  wraps.Header(1).Library(2, "L").MapArray(3, wrapping).HotbarArray(4, d.hotbar);
  wraps.Root(1, 2, d, Ref(3), Ref(4), [](Stream& s) { s.GraphicsMode(-5, 2, 2); }).End();
  // Two objects under one id.
  Stream twice;
  twice.Header(1).Library(2, "L").HotbarArray(4, d.hotbar).MapArray(3, *d.map).HotbarArray(3, d.hotbar);
  // A class record naming a library the stream never declared.
  Stream noLibrary;
  noLibrary.Header(1).Root(1, 2, d, Ref(3), Ref(4), [](Stream& s) { s.GraphicsMode(-5, 2, 2); });

  struct Case {
    const char* name;
    Bytes bytes;
    const char* says;
  } cases[] = {
      {"empty file", {}, "ends early"},
      {"not a stream", {'h', 'e', 'l', 'l', 'o'}, "not a save stream"},
      {"version 2.0", Patched(9, Le(2)), "unsupported stream version 2.0"},
      {"map dims beyond the file", Patched(0x150, Le(0x7fffffff)), "more than the"},
      {"map dims overflowing",
       Patched(0x150, Bytes{0xff, 0xff, 0xff, 0x7f, 0xff, 0xff, 0xff, 0x7f, 0xff, 0xff, 0xff, 0x7f}), "more"},
      {"negative map dim", Patched(0x154, Le(-1)), "negative"},
      {"array rank beyond the file", Patched(0x14c, Le(0x10000000)), "more than the"},
      {"hotbar length beyond the file", Patched(0x17b, Le(0x7ffffff0)), "more than the"},
      {"library name longer than the file", Patched(0x16, Bytes{0xff, 0xff, 0xff, 0xff, 0x07}), "ends early"},
      {"bad string length", Patched(0x16, Bytes{0xff, 0xff, 0xff, 0xff, 0x7f}), "bad length"},
      {"member count beyond the file", Patched(0x67, Le(0x40000000)), "more than the"},
      {"root of another class", Patched(0x5e, Bytes{'W', 'o', 'r', 'l', 'd', 'D', 'a', 't', 'b'}),
       "root object is of class 'WorldDatb', not WorldData"},
      {"root is the hotbar array", Patched(1, Le(4)), "root object is not a class record"},
      {"root missing", Patched(1, Le(99)), "root object 99 is not in the stream"},
      {"dangling reference", Patched(0xfb, Le(99)), "names object 99, which is not in the stream"},
      {"map of another type", Patched(0xfb, Le(4)), "'map' is not a 3-dimensional byte array"},
      {"xPos declared Int32", Patched(0xdc, Bytes{8}), "'xPos' is not of type Single"},
      {"unknown record", Patched(0x189, Bytes{0x63}), "unexpected record type 99"},
      {"objects nested too deeply", deep.b, "nested too deeply"},
      {"a run of two billion nulls", nulls.b, "root object 1 is not in the stream"},
      {"one id twice", twice.b, "object id 3 appears twice"},
      {"dims wrapping to zero", wraps.b, "more elements than any file could hold"},
      {"undeclared library", noLibrary.b, "names library 2, which has not been declared"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = bh::save::Deserialize(c.bytes);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
  }
}

TEST(SaveFormat, ChecksWhatTheCallerExpects) {
  const Bytes small = ReadFixture("small-world.data");
  bh::save::ReadExpectations fits;
  fits.mapDims = {2, 3, 4};
  fits.playableFields = true;
  EXPECT_TRUE(bh::save::Deserialize(small, fits));
  // A record without blocks fits any world.
  EXPECT_TRUE(bh::save::Deserialize(ReadFixture("no-map.data"), fits));

  bh::save::ReadExpectations other;
  other.mapDims = {256, 64, 256};
  auto r = bh::save::Deserialize(small, other);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error, "the block array is 2 x 3 x 4, but the world is 256 x 64 x 256");

  auto withFields = [](auto change) {
    WorldData d = SmallWorld();
    change(d);
    Bytes b;
    bh::save::Serialize(d, b);
    return b;
  };
  bh::save::ReadExpectations playable;
  playable.playableFields = true;
  // Out-of-range values that used to throw the whole world away now read as
  // what the game would use; the blocks always come through. A graphics mode
  // outside the three is kept: every reader already takes it as Fast.
  struct Case {
    const char* name;
    Bytes bytes;
    std::vector<uint8_t> hotbar;
    int32_t slot;
    int32_t mode;
    const char* repaired;
  } cases[] = {
      {"slot 9", withFields([](WorldData& d) { d.curHotbarSlot = 9; }), SmallWorld().hotbar, 0, 2, ""},
      {"slot -1", withFields([](WorldData& d) { d.curHotbarSlot = -1; }), SmallWorld().hotbar, 0, 2, ""},
      {"mode 3", withFields([](WorldData& d) { d.gMode = 3; }), SmallWorld().hotbar, 3, 3, ""},
      {"mode -7", withFields([](WorldData& d) { d.gMode = -7; }), SmallWorld().hotbar, 3, -7, ""},
      {"ten slots", withFields([](WorldData& d) { d.hotbar.push_back(99); }), SmallWorld().hotbar, 3, 2, ""},
      // Nothing says what the missing slots held: the starting hotbar.
      {"eight slots", withFields([](WorldData& d) { d.hotbar.pop_back(); }), bh::kNewWorldHotbar, 3, 2,
       "the hotbar has 8 slots, fewer than 9"},
      {"no slots", withFields([](WorldData& d) { d.hotbar.clear(); }), bh::kNewWorldHotbar, 3, 2,
       "the hotbar has 0 slots, fewer than 9"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = bh::save::Deserialize(c.bytes, playable);
    ASSERT_TRUE(p) << p.error;
    EXPECT_EQ(p.data->map, SmallWorld().map);
    EXPECT_EQ(p.data->hotbar, c.hotbar);
    EXPECT_EQ(p.data->curHotbarSlot, c.slot);
    EXPECT_EQ(p.data->gMode, c.mode);
    EXPECT_EQ(p.repaired, c.repaired);
    // Without expectations the tool still shows what the file holds.
    auto raw = bh::save::Deserialize(c.bytes);
    EXPECT_EQ(raw.data->gMode, c.mode);
    EXPECT_EQ(raw.repaired, "");
    EXPECT_EQ(*raw.data == *p.data, c.mode != 2) << "only the mode cases read as stored";
  }
}

TEST(SaveFormat, RefusesToWriteABlockArrayThatDisagreesWithItsDims) {
  WorldData d = SmallWorld();
  d.map->blocks.pop_back();
  Bytes b;
  auto w = bh::save::Serialize(d, b);
  ASSERT_FALSE(w);
  EXPECT_EQ(w.error, "the block array holds 23 bytes, but its dimensions 2 x 3 x 4 need 24");
}

TEST(Sha256, KnownVectors) {
  auto hex = [](const std::string& s) {
    return bh::save::Sha256::Hex(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s.data()), s.size()));
  };
  EXPECT_EQ(hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  // Fed in uneven pieces across block boundaries.
  bh::save::Sha256 s;
  std::string a(1000000, 'a');
  for (size_t at = 0, step = 1; at < a.size(); at += step, step = step * 3 % 997 + 1)
    s.Update(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(a.data()) + at, std::min(step, a.size() - at)));
  auto d = s.Finish();
  EXPECT_EQ(bh::save::Sha256::Hex(std::span<const uint8_t>()).size(), 64u);
  char buf[65] = {};
  for (int i = 0; i < 32; ++i) std::snprintf(buf + 2 * i, 3, "%02x", d[i]);
  EXPECT_STREQ(buf, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
  // The blocks of the small reference world, as the info command prints them.
  EXPECT_EQ(bh::save::Sha256::Hex(SmallWorld().map->blocks),
            "ed29334fc74fa8dcee293ee0ca0b706e9ddb79f50469c178e26daa71b3dd90b6");
}

}  // namespace
