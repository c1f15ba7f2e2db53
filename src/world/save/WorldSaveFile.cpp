#include "world/save/WorldSaveFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/FileSafety.h"

namespace bh::save {
namespace {

// Record types of the stream.
enum Rec : uint8_t {
  kHeader = 0,
  kClassWithId = 1,
  kSystemClassWithMembers = 2,
  kClassWithMembers = 3,
  kSystemClassWithMembersAndTypes = 4,
  kClassWithMembersAndTypes = 5,
  kObjectString = 6,
  kBinaryArray = 7,
  kMemberPrimitiveTyped = 8,
  kMemberReference = 9,
  kObjectNull = 10,
  kMessageEnd = 11,
  kLibrary = 12,
  kObjectNullMultiple256 = 13,
  kObjectNullMultiple = 14,
  kArraySinglePrimitive = 15,
  kArraySingleObject = 16,
  kArraySingleString = 17,
};

// How a member's type is described.
enum Bt : uint8_t {
  kBtPrimitive = 0,
  kBtString = 1,
  kBtObject = 2,
  kBtSystemClass = 3,
  kBtClass = 4,
  kBtObjectArray = 5,
  kBtStringArray = 6,
  kBtPrimitiveArray = 7,
};

enum Pt : uint8_t {
  kBoolean = 1,
  kByte = 2,
  kChar = 3,
  kDecimal = 5,
  kDouble = 6,
  kInt16 = 7,
  kInt32 = 8,
  kInt64 = 9,
  kSByte = 10,
  kSingle = 11,
  kTimeSpan = 12,
  kDateTime = 13,
  kUInt16 = 14,
  kUInt32 = 15,
  kUInt64 = 16,
  kNullType = 17,
  kStringType = 18,
};

// Array kinds of the binary array record.
enum ArrayKind : uint8_t {
  kArrSingle = 0,
  kArrJagged = 1,
  kArrRectangular = 2,
  kArrSingleOffset = 3,
  kArrJaggedOffset = 4,
  kArrRectangularOffset = 5,
};

const char* PrimName(uint8_t p) {
  switch (p) {
    case kBoolean:
      return "Boolean";
    case kByte:
      return "Byte";
    case kChar:
      return "Char";
    case kDecimal:
      return "Decimal";
    case kDouble:
      return "Double";
    case kInt16:
      return "Int16";
    case kInt32:
      return "Int32";
    case kInt64:
      return "Int64";
    case kSByte:
      return "SByte";
    case kSingle:
      return "Single";
    case kTimeSpan:
      return "TimeSpan";
    case kDateTime:
      return "DateTime";
    case kUInt16:
      return "UInt16";
    case kUInt32:
      return "UInt32";
    case kUInt64:
      return "UInt64";
    default:
      return "unknown";
  }
}

// Fixed size of a primitive value, 0 for the variable-sized ones (Char, Decimal).
size_t PrimSize(uint8_t p) {
  switch (p) {
    case kBoolean:
    case kByte:
    case kSByte:
      return 1;
    case kInt16:
    case kUInt16:
      return 2;
    case kInt32:
    case kUInt32:
    case kSingle:
      return 4;
    case kDouble:
    case kInt64:
    case kUInt64:
    case kTimeSpan:
    case kDateTime:
      return 8;
    default:
      return 0;
  }
}

bool ValidValuePrim(uint8_t p) { return p == kChar || p == kDecimal || PrimSize(p) != 0; }

std::string Str(std::string_view s) { return std::string(s); }

// Thrown inside this file only; Deserialize turns it into a message.
struct Fail {
  std::string message;
};

[[noreturn]] void Throw(std::string message) { throw Fail{std::move(message)}; }

// ------------------------------------------------------------------ writer

class Writer {
 public:
  explicit Writer(std::vector<uint8_t>& out) : out_(out) {}
  void U8(uint8_t v) { out_.push_back(v); }
  void I32(int32_t v) {
    auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<uint8_t>(u >> (8 * i)));
  }
  void F32(float v) { I32(std::bit_cast<int32_t>(v)); }
  void Bool(bool v) { U8(v ? 1 : 0); }
  void String(std::string_view s) {
    auto n = static_cast<uint32_t>(s.size());
    do {
      uint8_t b = n & 0x7f;
      n >>= 7;
      if (n) b |= 0x80;
      out_.push_back(b);
    } while (n);
    out_.insert(out_.end(), s.begin(), s.end());
  }
  void Bytes(std::span<const uint8_t> b) { out_.insert(out_.end(), b.begin(), b.end()); }

 private:
  std::vector<uint8_t>& out_;
};

constexpr int32_t kLibraryId = 2;

// ------------------------------------------------------------------ reader

class Cursor {
 public:
  explicit Cursor(std::span<const uint8_t> b) : b_(b) {}
  size_t pos() const { return pos_; }
  size_t Remaining() const { return b_.size() - pos_; }
  void Need(size_t n, const char* what) const {
    if (n > Remaining())
      Throw("the stream ends early: " + Str(what) + " at offset " + std::to_string(pos_) + " needs " +
            std::to_string(n) + " bytes, only " + std::to_string(Remaining()) + " left");
  }
  uint8_t U8(const char* what) {
    Need(1, what);
    return b_[pos_++];
  }
  int32_t I32(const char* what) {
    Need(4, what);
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t{b_[pos_ + i]} << (8 * i);
    pos_ += 4;
    return static_cast<int32_t>(v);
  }
  // A count that the following data must be able to hold at `minBytesEach`.
  int32_t Count(const char* what, size_t minBytesEach) {
    size_t at = pos_;
    int32_t n = I32(what);
    if (n < 0) Throw(Str(what) + " at offset " + std::to_string(at) + " is negative (" + std::to_string(n) + ")");
    if (minBytesEach && static_cast<uint64_t>(n) * minBytesEach > Remaining())
      Throw(Str(what) + " at offset " + std::to_string(at) + " claims " + std::to_string(n) +
            " entries, more than the " + std::to_string(Remaining()) + " bytes left could hold");
    return n;
  }
  std::string_view String(const char* what) {
    size_t at = pos_;
    uint32_t len = 0;
    for (int i = 0;; ++i) {
      uint8_t b = U8(what);
      if (i == 4 && (b & 0xf8)) Throw("bad length of " + Str(what) + " at offset " + std::to_string(at));
      len |= uint32_t{b & 0x7fu} << (7 * i);
      if (!(b & 0x80)) break;
      if (i == 4) Throw("bad length of " + Str(what) + " at offset " + std::to_string(at));
    }
    Need(len, what);
    std::string_view s(reinterpret_cast<const char*>(b_.data() + pos_), len);
    pos_ += len;
    return s;
  }
  void Skip(size_t n, const char* what) {
    Need(n, what);
    pos_ += n;
  }
  const uint8_t* At(size_t off) const { return b_.data() + off; }

 private:
  std::span<const uint8_t> b_;
  size_t pos_ = 0;
};

// Names point into the stream being read, which outlives the parse.
struct ClassMeta {
  std::string_view name;
  std::vector<std::string_view> memberNames;
  std::vector<uint8_t> types;           // Bt per member
  std::vector<uint8_t> prims;           // primitive type for kBtPrimitive / kBtPrimitiveArray
  std::vector<std::string_view> infos;  // class name for kBtSystemClass / kBtClass
};

struct Value {
  enum Kind : uint8_t { Null, Prim, Obj } kind = Null;
  uint8_t prim = 0;
  size_t off = 0;  // primitive value's bytes in the stream
  size_t len = 0;
  int32_t id = 0;  // object id for Obj
};

struct Object {
  enum Kind : uint8_t { Class, Array, String } kind = Class;
  // class
  std::shared_ptr<const ClassMeta> meta;
  std::vector<Value> values;
  // array
  uint8_t arrayKind = 0;
  std::vector<int32_t> lengths;
  std::vector<int32_t> lowerBounds;
  bool primitiveElements = false;
  uint8_t elementPrim = 0;
  size_t dataOff = 0;  // primitive elements' bytes (also the string's bytes)
  size_t dataLen = 0;
};

constexpr int kMaxDepth = 64;

class Parser {
 public:
  explicit Parser(std::span<const uint8_t> bytes) : c_(bytes) {}

  int32_t ParseStream() {
    uint8_t first = c_.U8("the stream header");
    if (first != kHeader)
      Throw("not a save stream: it starts with record type " + std::to_string(first) + " instead of the stream header");
    int32_t rootId = c_.I32("the root id");
    c_.I32("the header id");
    int32_t major = c_.I32("the major version");
    int32_t minor = c_.I32("the minor version");
    if (major != 1 || minor != 0)
      Throw("unsupported stream version " + std::to_string(major) + "." + std::to_string(minor));
    for (;;) {
      size_t at = c_.pos();
      uint8_t rt = c_.U8("a record");
      if (rt == kMessageEnd) break;
      if (rt == kLibrary) {
        ParseLibrary();
        continue;
      }
      if (!IsObjectRecord(rt))
        Throw("unexpected record type " + std::to_string(rt) + " at offset " + std::to_string(at));
      ParseObject(rt, at);
    }
    return rootId;
  }

  const Object* Find(int32_t id) const {
    auto it = objects_.find(id);
    return it == objects_.end() ? nullptr : &it->second;
  }
  const Cursor& cursor() const { return c_; }

 private:
  static bool IsObjectRecord(uint8_t rt) {
    switch (rt) {
      case kClassWithId:
      case kSystemClassWithMembers:
      case kClassWithMembers:
      case kSystemClassWithMembersAndTypes:
      case kClassWithMembersAndTypes:
      case kObjectString:
      case kBinaryArray:
      case kArraySinglePrimitive:
      case kArraySingleObject:
      case kArraySingleString:
        return true;
      default:
        return false;
    }
  }

  void ParseLibrary() {
    int32_t id = c_.I32("a library id");
    c_.String("a library name");
    libraries_.insert(id);
  }

  void CheckLibrary(int32_t id, size_t at) const {
    if (!libraries_.count(id))
      Throw("the class record at offset " + std::to_string(at) + " names library " + std::to_string(id) +
            ", which has not been declared");
  }

  void Store(int32_t id, Object obj, size_t at) {
    if (!objects_.emplace(id, std::move(obj)).second)
      Throw("object id " + std::to_string(id) + " appears twice (again at offset " + std::to_string(at) + ")");
  }

  // Parses the object record whose type byte (at `at`) was just read; returns its id.
  int32_t ParseObject(uint8_t rt, size_t at) {
    if (++depth_ > kMaxDepth) Throw("records are nested too deeply at offset " + std::to_string(at));
    int32_t id = 0;
    switch (rt) {
      case kClassWithId: {
        id = c_.I32("an object id");
        int32_t metaId = c_.I32("a metadata id");
        auto it = metas_.find(metaId);
        if (it == metas_.end())
          Throw("the record at offset " + std::to_string(at) + " reuses the class of object " + std::to_string(metaId) +
                ", which has not been read");
        ParseClassValues(id, it->second, at);
        break;
      }
      case kSystemClassWithMembers:
      case kClassWithMembers:
        Throw("the class record at offset " + std::to_string(at) + " carries no member types");
      case kSystemClassWithMembersAndTypes:
      case kClassWithMembersAndTypes: {
        auto meta = std::make_shared<ClassMeta>();
        id = c_.I32("an object id");
        meta->name = c_.String("a class name");
        int32_t n = c_.Count("the member count", 1);
        meta->memberNames.reserve(n);
        for (int32_t i = 0; i < n; ++i) meta->memberNames.push_back(c_.String("a member name"));
        c_.Need(static_cast<size_t>(n), "the member types");
        meta->types.resize(n);
        meta->prims.resize(n);
        meta->infos.resize(n);
        for (int32_t i = 0; i < n; ++i) {
          meta->types[i] = c_.U8("a member type");
          if (meta->types[i] > kBtPrimitiveArray)
            Throw("member '" + Str(meta->memberNames[i]) + "' of class '" + Str(meta->name) +
                  "' has unknown type kind " + std::to_string(meta->types[i]));
        }
        for (int32_t i = 0; i < n; ++i) {
          switch (meta->types[i]) {
            case kBtPrimitive:
            case kBtPrimitiveArray: {
              uint8_t p = c_.U8("a primitive type");
              if (!ValidValuePrim(p))
                Throw("member '" + Str(meta->memberNames[i]) + "' of class '" + Str(meta->name) +
                      "' has bad primitive type " + std::to_string(p));
              meta->prims[i] = p;
              break;
            }
            case kBtSystemClass:
              meta->infos[i] = c_.String("a system class name");
              break;
            case kBtClass:
              meta->infos[i] = c_.String("a class name");
              CheckLibrary(c_.I32("a library id"), at);
              break;
            default:
              break;
          }
        }
        if (rt == kClassWithMembersAndTypes) CheckLibrary(c_.I32("a library id"), at);
        metas_[id] = meta;
        ParseClassValues(id, std::move(meta), at);
        break;
      }
      case kObjectString: {
        id = c_.I32("an object id");
        Object obj;
        obj.kind = Object::String;
        auto s = c_.String("a string");
        obj.dataLen = s.size();
        obj.dataOff = c_.pos() - s.size();
        Store(id, std::move(obj), at);
        break;
      }
      case kBinaryArray: {
        Object obj;
        obj.kind = Object::Array;
        id = c_.I32("an object id");
        obj.arrayKind = c_.U8("an array kind");
        if (obj.arrayKind > kArrRectangularOffset)
          Throw("unknown array kind " + std::to_string(obj.arrayKind) + " at offset " + std::to_string(at));
        int32_t rank = c_.Count("the array rank", 4);
        if (rank < 1 || rank > 32) Throw("bad array rank " + std::to_string(rank) + " at offset " + std::to_string(at));
        for (int32_t i = 0; i < rank; ++i) {
          int32_t len = c_.I32("an array length");
          if (len < 0) Throw("negative array length at offset " + std::to_string(at));
          obj.lengths.push_back(len);
        }
        if (obj.arrayKind >= kArrSingleOffset)
          for (int32_t i = 0; i < rank; ++i) obj.lowerBounds.push_back(c_.I32("an array lower bound"));
        uint8_t bt = c_.U8("the element type");
        if (bt > kBtPrimitiveArray) Throw("unknown element type kind " + std::to_string(bt));
        uint8_t prim = 0;
        if (bt == kBtPrimitive || bt == kBtPrimitiveArray) {
          prim = c_.U8("the element's primitive type");
          if (!ValidValuePrim(prim)) Throw("bad primitive element type " + std::to_string(prim));
        } else if (bt == kBtSystemClass) {
          c_.String("the element's class name");
        } else if (bt == kBtClass) {
          c_.String("the element's class name");
          CheckLibrary(c_.I32("a library id"), at);
        }
        // Saturating product: an empty dimension makes the array empty
        // whatever the others claim.
        uint64_t total = 1;
        for (int32_t len : obj.lengths)
          if (__builtin_mul_overflow(total, static_cast<uint64_t>(len), &total)) total = UINT64_MAX;
        if (total > static_cast<uint64_t>(INT32_MAX) * 64)
          Throw("the array at offset " + std::to_string(at) + " claims more elements than any file could hold");
        if (bt == kBtPrimitive) {
          ParsePrimitiveElements(obj, prim, total, at);
        } else {
          ParseElementRecords(total, at);
        }
        Store(id, std::move(obj), at);
        break;
      }
      case kArraySinglePrimitive: {
        Object obj;
        obj.kind = Object::Array;
        obj.arrayKind = kArrSingle;
        id = c_.I32("an object id");
        int32_t len = c_.Count("an array length", 0);
        obj.lengths.push_back(len);
        uint8_t prim = c_.U8("the element's primitive type");
        if (!ValidValuePrim(prim)) Throw("bad primitive element type " + std::to_string(prim));
        ParsePrimitiveElements(obj, prim, static_cast<uint64_t>(len), at);
        Store(id, std::move(obj), at);
        break;
      }
      case kArraySingleObject:
      case kArraySingleString: {
        Object obj;
        obj.kind = Object::Array;
        obj.arrayKind = kArrSingle;
        id = c_.I32("an object id");
        int32_t len = c_.Count("an array length", 0);
        obj.lengths.push_back(len);
        ParseElementRecords(static_cast<uint64_t>(len), at);
        Store(id, std::move(obj), at);
        break;
      }
      default:
        Throw("unexpected record type " + std::to_string(rt) + " at offset " + std::to_string(at));
    }
    --depth_;
    return id;
  }

  void ParseClassValues(int32_t id, std::shared_ptr<const ClassMeta> meta, size_t at) {
    Object obj;
    obj.kind = Object::Class;
    // Every value takes at least one byte, so this reserve is bounded by the file.
    c_.Need(meta->types.size(), "the member values");
    obj.values.reserve(meta->types.size());
    for (size_t i = 0; i < meta->types.size(); ++i) {
      if (meta->types[i] == kBtPrimitive) {
        obj.values.push_back(ReadPrimitive(meta->prims[i]));
      } else {
        obj.values.push_back(ReadValueRecord("a member value"));
      }
    }
    obj.meta = std::move(meta);
    Store(id, std::move(obj), at);
  }

  Value ReadPrimitive(uint8_t prim) {
    Value v;
    v.kind = Value::Prim;
    v.prim = prim;
    v.off = c_.pos();
    if (size_t n = PrimSize(prim)) {
      c_.Skip(n, PrimName(prim));
    } else if (prim == kChar) {
      uint8_t lead = c_.U8("a Char");
      size_t more = lead < 0x80 ? 0 : lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : 1;
      c_.Skip(more, "a Char");
    } else {  // Decimal is written as text
      c_.String("a Decimal");
    }
    v.len = c_.pos() - v.off;
    return v;
  }

  // A value that stands as a record of its own: a reference, a null, a typed
  // primitive or an object written in place (libraries may come first).
  Value ReadValueRecord(const char* what) {
    for (;;) {
      size_t at = c_.pos();
      uint8_t rt = c_.U8(what);
      Value v;
      switch (rt) {
        case kLibrary:
          ParseLibrary();
          continue;
        case kMemberReference:
          v.kind = Value::Obj;
          v.id = c_.I32("a reference");
          refs_.push_back(v.id);
          return v;
        case kObjectNull:
          return v;
        case kMemberPrimitiveTyped: {
          uint8_t prim = c_.U8("a primitive type");
          if (!ValidValuePrim(prim))
            Throw("bad primitive type " + std::to_string(prim) + " at offset " + std::to_string(at));
          return ReadPrimitive(prim);
        }
        default:
          if (!IsObjectRecord(rt))
            Throw("unexpected record type " + std::to_string(rt) + " for " + Str(what) + " at offset " +
                  std::to_string(at));
          v.kind = Value::Obj;
          v.id = ParseObject(rt, at);
          return v;
      }
    }
  }

  void ParsePrimitiveElements(Object& obj, uint8_t prim, uint64_t total, size_t at) {
    obj.primitiveElements = true;
    obj.elementPrim = prim;
    obj.dataOff = c_.pos();
    if (size_t n = PrimSize(prim)) {
      if (total > c_.Remaining() / n)
        Throw("the array at offset " + std::to_string(at) + " claims " + std::to_string(total) + " " + PrimName(prim) +
              " elements, more than the " + std::to_string(c_.Remaining()) + " bytes left could hold");
      c_.Skip(static_cast<size_t>(total) * n, "array elements");
    } else {
      if (total > c_.Remaining())
        Throw("the array at offset " + std::to_string(at) + " claims more elements than the bytes left could hold");
      for (uint64_t i = 0; i < total; ++i) ReadPrimitive(prim);
    }
    obj.dataLen = c_.pos() - obj.dataOff;
  }

  // Elements of an object array: the game's record never reads them, so only
  // the stream is checked and walked (runs of nulls cost nothing).
  void ParseElementRecords(uint64_t total, size_t at) {
    uint64_t i = 0;
    while (i < total) {
      size_t here = c_.pos();
      uint8_t rt = c_.U8("an array element");
      uint64_t skip = 0;
      if (rt == kObjectNullMultiple256) {
        skip = c_.U8("a null count");
      } else if (rt == kObjectNullMultiple) {
        int32_t n = c_.I32("a null count");
        if (n < 0) Throw("negative null count at offset " + std::to_string(here));
        skip = static_cast<uint64_t>(n);
      } else if (rt == kLibrary) {
        ParseLibrary();
        continue;
      } else if (rt == kMemberReference) {
        refs_.push_back(c_.I32("a reference"));
        skip = 1;
      } else if (rt == kObjectNull) {
        skip = 1;
      } else if (rt == kMemberPrimitiveTyped) {
        uint8_t prim = c_.U8("a primitive type");
        if (!ValidValuePrim(prim)) Throw("bad primitive type at offset " + std::to_string(here));
        ReadPrimitive(prim);
        skip = 1;
      } else if (IsObjectRecord(rt)) {
        ParseObject(rt, here);
        skip = 1;
      } else {
        Throw("unexpected record type " + std::to_string(rt) + " in the array at offset " + std::to_string(at));
      }
      if (skip > total - i) Throw("nulls run past the end of the array at offset " + std::to_string(at));
      i += skip;
    }
  }

 public:
  // Every reference must name an object of the stream.
  void CheckReferences() const {
    for (int32_t id : refs_)
      if (!objects_.count(id)) Throw("a reference names object " + std::to_string(id) + ", which is not in the stream");
  }

 private:
  Cursor c_;
  int depth_ = 0;
  std::unordered_map<int32_t, Object> objects_;
  std::unordered_map<int32_t, std::shared_ptr<const ClassMeta>> metas_;
  std::unordered_set<int32_t> libraries_;
  std::vector<int32_t> refs_;
};

// A record from a well-formed file keeps the player's world whenever its
// blocks can be used: a value out of range becomes the one the game would
// pick anyway, and only a hotbar too short to fill the nine slots (nothing
// says what the missing ones held) is refused.
void MakePlayable(WorldData& d) {
  if (d.hotbar.size() < 9) Throw("the hotbar has " + std::to_string(d.hotbar.size()) + " slots, fewer than 9");
  d.hotbar.resize(9);
  if (d.curHotbarSlot < 0 || d.curHotbarSlot > 8) d.curHotbarSlot = 0;
  // Any value but Fancy and Insane is read as Fast, as the mode switch does.
  if (d.gMode < 0 || d.gMode > 2) d.gMode = 0;
}

// Turns the parsed objects into the record.
class RecordBuilder {
 public:
  RecordBuilder(const Parser& p, std::span<const uint8_t> bytes) : p_(p), bytes_(bytes) {}

  WorldData Build(int32_t rootId, const ReadExpectations& expect) {
    const Object* root = p_.Find(rootId);
    if (!root) Throw("the root object " + std::to_string(rootId) + " is not in the stream");
    if (root->kind != Object::Class) Throw("the root object is not a class record");
    if (root->meta->name != "WorldData")
      Throw("the root object is of class '" + Str(root->meta->name) + "', not WorldData");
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

    if (expect.playableFields) MakePlayable(d);
    return d;
  }

 private:
  size_t Member(const char* name) const {
    auto it = index_.find(name);
    if (it == index_.end()) Throw("WorldData has no member '" + Str(name) + "'");
    return it->second;
  }

  const Value& PrimitiveMember(const char* name, uint8_t prim) const {
    size_t i = Member(name);
    const ClassMeta& m = *root_->meta;
    if (m.types[i] != kBtPrimitive || m.prims[i] != prim)
      Throw("member '" + Str(name) + "' is not of type " + PrimName(prim));
    return root_->values[i];
  }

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

  static bool ZeroBounds(const Object& o) {
    for (int32_t b : o.lowerBounds)
      if (b != 0) return false;
    return true;
  }

  std::optional<WorldMap> Map(const ReadExpectations& expect) const {
    const Object* o = Referenced("map");
    if (!o) return std::nullopt;
    if (o->kind != Object::Array || o->lengths.size() != 3 || !o->primitiveElements || o->elementPrim != kByte ||
        (o->arrayKind != kArrRectangular && o->arrayKind != kArrRectangularOffset) || !ZeroBounds(*o))
      Throw("member 'map' is not a 3-dimensional byte array");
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
    m.blocks.assign(bytes_.begin() + static_cast<ptrdiff_t>(o->dataOff),
                    bytes_.begin() + static_cast<ptrdiff_t>(o->dataOff + o->dataLen));
    return m;
  }

  std::vector<uint8_t> Hotbar() const {
    const Object* o = Referenced("hotbar");
    if (!o) return {};
    if (o->kind != Object::Array || o->lengths.size() != 1 || !o->primitiveElements || o->elementPrim != kByte ||
        (o->arrayKind != kArrSingle && o->arrayKind != kArrSingleOffset) || !ZeroBounds(*o))
      Throw("member 'hotbar' is not a byte array");
    return {bytes_.begin() + static_cast<ptrdiff_t>(o->dataOff),
            bytes_.begin() + static_cast<ptrdiff_t>(o->dataOff + o->dataLen)};
  }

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

  const Parser& p_;
  std::span<const uint8_t> bytes_;
  const Object* root_ = nullptr;
  std::unordered_map<std::string_view, size_t> index_;
};

std::string ErrnoText(const std::string& what, const std::filesystem::path& path) {
  return what + " " + path.string() + ": " + std::strerror(errno);
}

}  // namespace

namespace {

// Writes the stream in two parts around the block bytes, so a save can send
// the blocks to disk straight from where the world keeps them.
WriteResult BuildStream(const WorldData& record, const WorldMapView* map, std::string_view libraryName,
                        std::vector<uint8_t>& out, std::vector<uint8_t>& tail) {
  WriteResult result;
  if (map) {
    if (map->x < 0 || map->y < 0 || map->z < 0) {
      result.error = "the block array has negative dimensions";
      return result;
    }
    uint64_t want = uint64_t(uint32_t(map->x)) * uint32_t(map->y) * uint32_t(map->z);
    if (want != map->blocks.size()) {
      result.error = "the block array holds " + std::to_string(map->blocks.size()) + " bytes, but its dimensions " +
                     std::to_string(map->x) + " x " + std::to_string(map->y) + " x " + std::to_string(map->z) +
                     " need " + std::to_string(want);
      return result;
    }
  }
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
  for (uint8_t t : {kBtSystemClass, kBtPrimitive, kBtPrimitive, kBtPrimitive, kBtPrimitive, kBtPrimitive,
                    kBtPrimitiveArray, kBtPrimitive, kBtPrimitive, kBtClass, kBtPrimitive})
    w.U8(t);
  w.String("System.Byte[,,]");
  for (int i = 0; i < 5; ++i) w.U8(kSingle);
  w.U8(kByte);
  w.U8(kInt32);
  w.U8(kBoolean);
  w.String("GraphicsMode");
  w.I32(libraryId);
  w.U8(kBoolean);
  w.I32(libraryId);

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
  w.I32(-(nextId++));
  w.String("GraphicsMode");
  w.I32(1);
  w.String("value__");
  w.U8(kBtPrimitive);
  w.U8(kInt32);
  w.I32(libraryId);
  w.I32(record.gMode);
  w.Bool(record.invertMouse);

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

std::optional<WorldMapView> ViewOf(const WorldMap* map) {
  if (!map) return std::nullopt;
  return WorldMapView{map->x, map->y, map->z, map->blocks};
}

}  // namespace

WriteResult SerializeWithView(const WorldData& record, std::optional<WorldMapView> map, std::vector<uint8_t>& out,
                              std::string_view libraryName) {
  std::vector<uint8_t> tail;
  WriteResult r = BuildStream(record, map ? &*map : nullptr, libraryName, out, tail);
  if (!r) return r;
  if (map) out.insert(out.end(), map->blocks.begin(), map->blocks.end());
  out.insert(out.end(), tail.begin(), tail.end());
  return r;
}

WriteResult Serialize(const WorldData& record, std::vector<uint8_t>& out, std::string_view libraryName) {
  return SerializeWithView(record, ViewOf(record.map ? &*record.map : nullptr), out, libraryName);
}

ReadResult Deserialize(std::span<const uint8_t> bytes, const ReadExpectations& expect) {
  ReadResult result;
  try {
    Parser parser(bytes);
    int32_t rootId = parser.ParseStream();
    parser.CheckReferences();
    RecordBuilder builder(parser, bytes);
    result.data = builder.Build(rootId, expect);
  } catch (const Fail& f) {
    result.data.reset();
    result.error = f.message;
  } catch (const std::bad_alloc&) {
    result.data.reset();
    result.error = "out of memory while reading the save";
  }
  return result;
}

namespace {

bool ReadFile(const std::filesystem::path& path, uint64_t maxBytes, std::vector<uint8_t>& out, std::string& error,
              bool& missing) {
  out.clear();
  missing = false;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    missing = errno == ENOENT;
    error = ErrnoText("cannot open", path);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = ErrnoText("cannot inspect", path);
    ::close(fd);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error = path.string() + " is not a regular file";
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
  std::vector<uint8_t> bytes;
  bool missing = false;
  if (!ReadFile(path, cap, bytes, result.error, missing)) {
    if (missing) {
      result.status = LoadStatus::Missing;
      result.error.clear();
    }
    return result;
  }
  ReadResult r = Deserialize(bytes, expect);
  if (!r) {
    result.error = std::move(r.error);
    return result;
  }
  result.status = LoadStatus::Loaded;
  result.data = std::move(r.data);
  return result;
}

WriteResult SaveWorldFileWithView(const std::filesystem::path& path, const WorldData& record,
                                  std::optional<WorldMapView> map) {
  std::vector<uint8_t> head, tail;
  WriteResult r = BuildStream(record, map ? &*map : nullptr, kLibraryName, head, tail);
  if (!r) return r;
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
