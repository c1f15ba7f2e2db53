/*
 * Converts a WorldData record to and from its binary stream. Writing builds the bytes before and
 * after the block array separately, so the blocks can be joined in memory or sent to disk from
 * where they live. Reading parses the whole stream into objects first, then looks the record's
 * members up by name and checks their types. The three readers share that path and differ in what
 * becomes of the block bytes: copied, kept in the caller's buffer, or left for the caller to
 * supply. Failures thrown while parsing or building are turned into result messages at the outer
 * call.
 */
#include "world/save/WorldRecord.h"

#include <bit>
#include <cstring>
#include <utility>

#include "world/save/RecordStream.h"

namespace bh::save {
namespace {

using namespace stream;

// A record from a well-formed file keeps the player's world whenever its
// blocks can be used: the hotbar and slot, which the game indexes with, are
// made usable, and what had to be replaced is said in `repaired`. A graphics
// mode outside 0..2 is kept as it is: every reader already treats it as Fast.
void MakePlayable(WorldData& d, std::string& repaired) {
  if (d.hotbar.size() < kNewWorldHotbar.size()) {
    // Nothing says what the missing slots held: the world comes with the
    // starting hotbar instead of being thrown away.
    repaired = "the hotbar has " + std::to_string(d.hotbar.size()) + " slots, fewer than 9";
    d.hotbar = kNewWorldHotbar;
  }
  // Changes only a longer hotbar: 12 slots keep their first 9. Neither this cut nor the slot reset
  // below adds anything to `repaired`.
  d.hotbar.resize(kNewWorldHotbar.size());
  if (d.curHotbarSlot < 0 || d.curHotbarSlot > 8) d.curHotbarSlot = 0;
}

// Turns the parsed objects into the record.
class RecordBuilder {
 public:
  // deferBlocks: the map gets its dimensions only; the caller takes the
  // block bytes from where blocksAt() says they are.
  RecordBuilder(const ParsedStream& p, std::span<const uint8_t> bytes, bool deferBlocks = false)
      : p_(p), bytes_(bytes), deferBlocks_(deferBlocks) {}
  // Both numbers stay 0 until Build has met a map that is not null, so ask only after Build has
  // returned.
  std::pair<size_t, size_t> blocksAt() const { return {blocksOff_, blocksLen_}; }

  // Members are found by name, so their order in the stream does not matter. A missing one is an
  // error, and an extra one is ignored because nothing looks it up.
  WorldData Build(int32_t rootId, const ReadExpectations& expect, std::string& repaired) {
    const Object* root = p_.Find(rootId);
    if (!root) Throw("the root object " + std::to_string(rootId) + " is not in the stream");
    if (root->kind != Object::Class) Throw("the root object is not a class record");
    if (root->meta->name != "WorldData")
      Throw("the root object is of class '" + Str(root->meta->name) + "', not WorldData");
    // The member helpers below read through `root_` and `index_`, so both must be filled before
    // the first field is fetched.
    root_ = root;
    for (size_t i = 0; i < root->meta->memberNames.size(); ++i)
      if (!index_.emplace(root->meta->memberNames[i], i).second)
        Throw("member '" + Str(root->meta->memberNames[i]) + "' appears twice in WorldData");

    WorldData d;
    d.map = Map(expect);
    d.xPos = Single("xPos");
    d.yPos = Single("yPos");
    d.zPos = Single("zPos");
    d.playerYRot = Single("playerYRot");
    d.playerXRot = Single("playerXRot");
    d.hotbar = Hotbar();
    d.curHotbarSlot = Int32Member("curHotbarSlot");
    d.music = Boolean("music");
    d.gMode = GraphicsMode();
    d.invertMouse = Boolean("invertMouse");

    // Without this request a short hotbar or an out-of-range slot comes back exactly as stored,
    // and the caller has to cope with it.
    if (expect.playableFields) MakePlayable(d, repaired);
    return d;
  }

 private:
  size_t Member(const char* name) const {
    auto it = index_.find(name);
    if (it == index_.end()) Throw("WorldData has no member '" + Str(name) + "'");
    return it->second;
  }

  // `prims[i]` is compared only once the type code says the member is primitive. What comes back
  // locates the value; the callers decode its bytes themselves.
  const Value& PrimitiveMember(const char* name, uint8_t prim) const {
    size_t i = Member(name);
    const ClassMeta& m = *root_->meta;
    if (m.types[i] != kBtPrimitive || m.prims[i] != prim)
      Throw("member '" + Str(name) + "' is not of type " + PrimName(prim));
    return root_->values[i];
  }

  // Builds the number from its lowest byte up, so neither the host's byte order nor the alignment
  // of `off` matters. The bytes 00 00 80 3F give 0x3F800000, which Single turns into 1.0f. Four
  // bytes must be present at `off`.
  uint32_t Bits32(const Value& v) const {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= uint32_t{bytes_[v.off + i]} << (8 * i);
    return u;
  }

  float Single(const char* name) const { return std::bit_cast<float>(Bits32(PrimitiveMember(name, kSingle))); }
  int32_t Int32Member(const char* name) const { return static_cast<int32_t>(Bits32(PrimitiveMember(name, kInt32))); }
  bool Boolean(const char* name) const { return bytes_[PrimitiveMember(name, kBoolean).off] != 0; }

  // The object a non-primitive member refers to; null when the member is null.
  const Object* Referenced(const char* name) const {
    // The declared type and the stored value are checked separately. The id is resolved against
    // the fully parsed stream, so the object may come before or after the root. What null means is
    // left to the caller: no map, an empty hotbar, or an error for gMode.
    size_t i = Member(name);
    if (root_->meta->types[i] == kBtPrimitive) Throw("member '" + Str(name) + "' is a primitive, not an object");
    const Value& v = root_->values[i];
    if (v.kind == Value::Null) return nullptr;
    if (v.kind != Value::Obj) Throw("member '" + Str(name) + "' holds a primitive, not an object");
    const Object* o = p_.Find(v.id);
    if (!o)
      Throw("member '" + Str(name) + "' refers to object " + std::to_string(v.id) + ", which is not in the stream");
    return o;
  }

  // Array kinds that carry lower bounds are accepted as long as each bound is 0, since the record
  // has no place to keep another origin. An empty list passes.
  static bool ZeroBounds(const Object& o) {
    for (int32_t b : o.lowerBounds)
      if (b != 0) return false;
    return true;
  }

  std::optional<WorldMap> Map(const ReadExpectations& expect) {
    const Object* o = Referenced("map");
    if (!o) return std::nullopt;
    // The count of lengths is tested here because the code below indexes `lengths[0]` to
    // `lengths[2]` without looking again.
    if (o->kind != Object::Array || o->lengths.size() != 3 || !o->primitiveElements || o->elementPrim != kByte ||
        (o->arrayKind != kArrRectangular && o->arrayKind != kArrRectangularOffset) || !ZeroBounds(*o))
      Throw("member 'map' is not a 3-dimensional byte array");
    // Refusing the wrong dimensions here comes before the block bytes are copied, so a mismatched
    // world costs no large allocation.
    if (expect.mapDims) {
      const auto& e = *expect.mapDims;
      if (o->lengths[0] != e[0] || o->lengths[1] != e[1] || o->lengths[2] != e[2])
        Throw("the block array is " + std::to_string(o->lengths[0]) + " x " + std::to_string(o->lengths[1]) + " x " +
              std::to_string(o->lengths[2]) + ", but the world is " + std::to_string(e[0]) + " x " +
              std::to_string(e[1]) + " x " + std::to_string(e[2]));
    }
    WorldMap m;
    m.x = o->lengths[0];
    m.y = o->lengths[1];
    m.z = o->lengths[2];
    // The parser checked the bytes against the stream; this keeps a block
    // array that disagrees with its dimensions from ever reaching the world.
    if (uint64_t(uint32_t(m.x)) * uint32_t(m.y) * uint32_t(m.z) != o->dataLen)
      Throw("the block array's bytes do not match its dimensions");
    // Noted whether or not the blocks are copied: a deferring caller uses this position to move
    // the bytes or to compare it with the run it left out.
    blocksOff_ = o->dataOff;
    blocksLen_ = o->dataLen;
    if (!deferBlocks_)
      m.blocks.assign(bytes_.begin() + static_cast<ptrdiff_t>(o->dataOff),
                      bytes_.begin() + static_cast<ptrdiff_t>(o->dataOff + o->dataLen));
    return m;
  }

  // A null member yields an empty hotbar, not an error. With `playableFields` set, MakePlayable
  // then reports 0 slots and puts the starting hotbar in. The length is not limited here.
  std::vector<uint8_t> Hotbar() const {
    const Object* o = Referenced("hotbar");
    if (!o) return {};
    if (o->kind != Object::Array || o->lengths.size() != 1 || !o->primitiveElements || o->elementPrim != kByte ||
        (o->arrayKind != kArrSingle && o->arrayKind != kArrSingleOffset) || !ZeroBounds(*o))
      Throw("member 'hotbar' is not a byte array");
    return {bytes_.begin() + static_cast<ptrdiff_t>(o->dataOff),
            bytes_.begin() + static_cast<ptrdiff_t>(o->dataOff + o->dataLen)};
  }

  // The enum is stored as an object of its own, with its number in the member `value__`. The
  // number is returned without a range check.
  int32_t GraphicsMode() const {
    const Object* o = Referenced("gMode");
    if (!o) Throw("member 'gMode' is null");
    if (o->kind != Object::Class || o->meta->name != "GraphicsMode") Throw("member 'gMode' is not a GraphicsMode");
    const ClassMeta& m = *o->meta;
    for (size_t i = 0; i < m.memberNames.size(); ++i) {
      if (m.memberNames[i] != "value__") continue;
      if (m.types[i] != kBtPrimitive || m.prims[i] != kInt32) Throw("GraphicsMode's value__ is not an Int32");
      return static_cast<int32_t>(Bits32(o->values[i]));
    }
    Throw("GraphicsMode has no member 'value__'");
  }

  // The parsed stream and the bytes are borrowed, and the keys of `index_` are views of member
  // names. All of that must outlive the builder; the finished record does not need it.
  const ParsedStream& p_;
  std::span<const uint8_t> bytes_;
  bool deferBlocks_ = false;
  size_t blocksOff_ = 0, blocksLen_ = 0;
  const Object* root_ = nullptr;
  std::unordered_map<std::string_view, size_t> index_;
};

}  // namespace

// Writes everything except the block bytes, which are only counted here. Both checks on the map
// and the one on the hotbar come before the buffers are cleared, so a refused record leaves `out`
// and `tail` as they were.
WriteResult SerializeAround(const WorldData& record, const WorldMapView* map, std::string_view libraryName,
                            std::vector<uint8_t>& out, std::vector<uint8_t>& tail) {
  WriteResult result;
  if (map) {
    if (map->x < 0 || map->y < 0 || map->z < 0) {
      result.error = "the block array has negative dimensions";
      return result;
    }
    // Widened before multiplying, because the product can exceed an int32: 2048 x 512 x 2048 is
    // 2147483648, one more than INT32_MAX.
    uint64_t want = uint64_t(uint32_t(map->x)) * uint32_t(map->y) * uint32_t(map->z);
    if (want != map->blocks.size()) {
      result.error = "the block array holds " + std::to_string(map->blocks.size()) + " bytes, but its dimensions " +
                     std::to_string(map->x) + " x " + std::to_string(map->y) + " x " + std::to_string(map->z) +
                     " need " + std::to_string(want);
      return result;
    }
  }
  // The length goes into the stream as an Int32, so a larger count could not be written.
  if (record.hotbar.size() > static_cast<size_t>(INT32_MAX)) {
    result.error = "the hotbar is too long";
    return result;
  }
  out.clear();
  tail.clear();
  out.reserve(512 + libraryName.size());
  Writer w(out);
  // Ids are handed out in the order objects are met: the root, the library,
  // then each referenced array; the inline enum gets the next id, negated.
  int32_t nextId = 1;
  const int32_t rootId = nextId++;
  const int32_t libraryId = nextId++;
  // The header record: the root's id, header id -1, then format version 1.0.
  w.U8(kHeader);
  w.I32(rootId);
  w.I32(-1);
  w.I32(1);
  w.I32(0);
  w.U8(kLibrary);
  w.I32(libraryId);
  w.String(libraryName);

  w.U8(kClassWithMembersAndTypes);
  w.I32(rootId);
  w.String("WorldData");
  static constexpr const char* kMembers[] = {"map",    "xPos",          "yPos",  "zPos",  "playerYRot", "playerXRot",
                                             "hotbar", "curHotbarSlot", "music", "gMode", "invertMouse"};
  w.I32(11);
  for (const char* m : kMembers) w.String(m);
  // One type code per name in `kMembers`, in the same order. A member added or moved there must
  // change here, in the details that follow and in the values further down.
  for (uint8_t t : {kBtSystemClass, kBtPrimitive, kBtPrimitive, kBtPrimitive, kBtPrimitive, kBtPrimitive,
                    kBtPrimitiveArray, kBtPrimitive, kBtPrimitive, kBtClass, kBtPrimitive})
    w.U8(t);
  // Details for the type codes, again in member order: the array's type name for map, five
  // Singles, the hotbar's element type, Int32, Boolean, the enum's name with its library, Boolean.
  // The last library id belongs to WorldData itself.
  w.String("System.Byte[,,]");
  for (int i = 0; i < 5; ++i) w.U8(kSingle);
  w.U8(kByte);
  w.U8(kInt32);
  w.U8(kBoolean);
  w.String("GraphicsMode");
  w.I32(libraryId);
  w.U8(kBoolean);
  w.I32(libraryId);

  // From here on come the member values, in the order declared above. Arrays are only referenced
  // by id and follow after the root record.
  int32_t mapId = 0;
  if (map) {
    mapId = nextId++;
    w.U8(kMemberReference);
    w.I32(mapId);
  } else {
    w.U8(kObjectNull);
  }
  w.F32(record.xPos);
  w.F32(record.yPos);
  w.F32(record.zPos);
  w.F32(record.playerYRot);
  w.F32(record.playerXRot);
  const int32_t hotbarId = nextId++;
  w.U8(kMemberReference);
  w.I32(hotbarId);
  w.I32(record.curHotbarSlot);
  w.Bool(record.music);
  w.U8(kClassWithMembersAndTypes);
  // With a map the ids run root 1, library 2, map 3, hotbar 4, so the enum is written as -5.
  // Without one the hotbar takes 3 and the enum -4.
  w.I32(-(nextId++));
  w.String("GraphicsMode");
  w.I32(1);
  w.String("value__");
  w.U8(kBtPrimitive);
  w.U8(kInt32);
  w.I32(libraryId);
  w.I32(record.gMode);
  w.Bool(record.invertMouse);

  // The array record stops right after its element type, so the next byte of the stream is the
  // first block. OwnBlocksOffset relies on nothing being written to `out` after this.
  if (map) {
    w.U8(kBinaryArray);
    w.I32(mapId);
    w.U8(kArrRectangular);
    w.I32(3);
    w.I32(map->x);
    w.I32(map->y);
    w.I32(map->z);
    w.U8(kBtPrimitive);
    w.U8(kByte);
  }
  Writer t(tail);
  t.U8(kArraySinglePrimitive);
  t.I32(hotbarId);
  t.I32(static_cast<int32_t>(record.hotbar.size()));
  t.U8(kByte);
  t.Bytes(record.hotbar);
  t.U8(kMessageEnd);
  result.ok = true;
  return result;
}

// The view borrows the map's block storage, so the map must stay alive and unchanged while the
// view is in use.
std::optional<WorldMapView> ViewOf(const WorldMap* map) {
  if (!map) return std::nullopt;
  return WorldMapView{map->x, map->y, map->z, map->blocks};
}

WriteResult SerializeWithView(const WorldData& record, std::optional<WorldMapView> map, std::vector<uint8_t>& out,
                              std::string_view libraryName) {
  std::vector<uint8_t> tail;
  WriteResult r = SerializeAround(record, map ? &*map : nullptr, libraryName, out, tail);
  if (!r) return r;
  // `map` must not view bytes inside `out`: that buffer has already been cleared and refilled with
  // the head by now.
  if (map) out.insert(out.end(), map->blocks.begin(), map->blocks.end());
  out.insert(out.end(), tail.begin(), tail.end());
  return r;
}

WriteResult Serialize(const WorldData& record, std::vector<uint8_t>& out, std::string_view libraryName) {
  return SerializeWithView(record, ViewOf(record.map ? &*record.map : nullptr), out, libraryName);
}

namespace {

// A damaged or outsized stream is an error said in the result, never a throw
// out of the reader.
template <class Read>
ReadResult ReadGuarded(Read&& read) {
  ReadResult result;
  try {
    read(result);
  } catch (const Fail& f) {
    // The record may already be filled in when a later check throws, as in
    // DeserializeWithoutBlocks, so it is dropped. The result would otherwise test as a success.
    result.data.reset();
    result.repaired.clear();
    result.error = f.message;
  } catch (const std::bad_alloc&) {
    result.data.reset();
    result.repaired.clear();
    result.error = "out of memory while reading the save";
  }
  return result;
}

}  // namespace

ReadResult Deserialize(std::span<const uint8_t> bytes, const ReadExpectations& expect) {
  return ReadGuarded([&](ReadResult& result) {
    ParsedStream parsed = ParseRecordStream(bytes);
    RecordBuilder builder(parsed, bytes);
    result.data = builder.Build(parsed.rootId, expect, result.repaired);
  });
}

ReadResult DeserializeTaking(BlockBytes&& bytes, const ReadExpectations& expect) {
  return ReadGuarded([&](ReadResult& result) {
    // Declared outside the inner scope because the position is still needed once the parsed
    // objects are gone.
    std::pair<size_t, size_t> blocks;
    {
      ParsedStream parsed = ParseRecordStream(bytes);
      RecordBuilder builder(parsed, bytes, true);
      result.data = builder.Build(parsed.rootId, expect, result.repaired);
      blocks = builder.blocksAt();
    }  // nothing points into the bytes from here on
    // A record without a map leaves the buffer with the caller. The move must cope with overlap,
    // since source and target overlap whenever the blocks are longer than what precedes them.
    if (result.data->map) {
      // The blocks are nearly all of the file: slide them to the front of the
      // buffer it was read into and keep that, instead of copying megabytes
      // into a fresh one.
      std::memmove(bytes.data(), bytes.data() + blocks.first, blocks.second);
      bytes.resize(blocks.second);
      result.data->map->blocks = std::move(bytes);
    }
  });
}

ReadResult DeserializeWithoutBlocks(std::span<const uint8_t> stream, size_t blocksOffset, size_t blocksLength,
                                    const ReadExpectations& expect) {
  return ReadGuarded([&](ReadResult& result) {
    // The parser is told where the gap is, so it can step over the absent bytes and still read the
    // records behind them.
    ParsedStream parsed = ParseRecordStream(stream, stream::ElidedRun{blocksOffset, blocksLength});
    RecordBuilder builder(parsed, stream, true);
    result.data = builder.Build(parsed.rootId, expect, result.repaired);
    // Map has already matched the run's length to the dimensions; this also ties down its
    // position. A null map is refused too, because the bytes left out would then belong to
    // something else.
    if (!result.data->map || builder.blocksAt() != std::pair<size_t, size_t>{blocksOffset, blocksLength})
      Throw("the bytes left out are not the block array's");
  });
}

size_t OwnBlocksOffset() {
  // Measured once by writing an empty record with a 0 x 0 x 0 map, which passes the size check
  // with no blocks. Numbers in the head have a fixed width and its strings are constant, so a
  // full-sized world gives the same offset. It holds for `kLibraryName` only: a longer library
  // name moves the blocks back.
  static const size_t offset = [] {
    WorldData record;
    const WorldMapView map{0, 0, 0, {}};
    std::vector<uint8_t> head, tail;
    SerializeAround(record, &map, kLibraryName, head, tail);
    return head.size();
  }();
  return offset;
}

}  // namespace bh::save
