/*
 * Reads a binary save stream into a table of objects keyed by id and throws Fail at the first
 * thing that does not fit. Cursor makes the bounds-checked reads; Parser walks the records and
 * calls itself for objects written inside members or arrays. Primitive values, strings and
 * primitive arrays are not decoded but kept as offsets and lengths into the caller's bytes, which
 * are therefore needed to read them later. References may point forwards, so they are collected
 * during the walk and checked once the stream has ended, before the table is handed out.
 */
#include "world/save/RecordStream.h"

#include <optional>
#include <unordered_set>
#include <utility>

namespace bh::save::stream {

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

namespace {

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

// PrimSize gives 0 for unknown codes as well as for Char and Decimal, so those two are named here
// and any other 0 is refused. This check has to come before ReadPrimitive, whose last branch takes
// whatever remains to be a Decimal.
bool ValidValuePrim(uint8_t p) { return p == kChar || p == kDecimal || PrimSize(p) != 0; }

}  // namespace

[[noreturn]] void Throw(std::string message) { throw Fail{std::move(message)}; }

namespace {

// A forward-only reader over bytes it does not own. Every read goes through Need before moving, so
// pos_ never passes the end and the subtraction in Remaining cannot wrap.
class Cursor {
 public:
  explicit Cursor(std::span<const uint8_t> b) : b_(b) {}
  size_t pos() const { return pos_; }
  size_t Remaining() const { return b_.size() - pos_; }
  void Need(size_t n, const char* what) const {
    // Compares n with what is left instead of adding it to pos_, so a huge n cannot overflow the
    // sum.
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
    // Least significant byte first on any machine: the bytes 01 02 00 00 give 513.
    for (int i = 0; i < 4; ++i) v |= uint32_t{b_[pos_ + i]} << (8 * i);
    pos_ += 4;
    return static_cast<int32_t>(v);
  }
  // A count that the following data must be able to hold at `minBytesEach`.
  int32_t Count(const char* what, size_t minBytesEach) {
    size_t at = pos_;
    int32_t n = I32(what);
    if (n < 0) Throw(Str(what) + " at offset " + std::to_string(at) + " is negative (" + std::to_string(n) + ")");
    // Refuses an impossible count before a caller reserves memory for it; the product is taken in
    // 64 bits so it cannot wrap. Callers pass 0 to skip the test where elements can take less than
    // a byte each, as in runs of nulls or a left-out run.
    if (minBytesEach && static_cast<uint64_t>(n) * minBytesEach > Remaining())
      Throw(Str(what) + " at offset " + std::to_string(at) + " claims " + std::to_string(n) +
            " entries, more than the " + std::to_string(Remaining()) + " bytes left could hold");
    return n;
  }
  std::string_view String(const char* what) {
    size_t at = pos_;
    uint32_t len = 0;
    // The length comes in groups of seven bits, lowest first, and a set top bit means another byte
    // follows: AC 02 gives 44 + (2 << 7) = 300.
    for (int i = 0;; ++i) {
      uint8_t b = U8(what);
      // The fifth byte lands at bit 28, so only its low three bits may be set if the length is to
      // stay within 31 bits.
      if (i == 4 && (b & 0xf8)) Throw("bad length of " + Str(what) + " at offset " + std::to_string(at));
      len |= uint32_t{b & 0x7fu} << (7 * i);
      if (!(b & 0x80)) break;
      if (i == 4) Throw("bad length of " + Str(what) + " at offset " + std::to_string(at));
    }
    Need(len, what);
    // The view points into the stream's bytes without copying, so it is good only as long as they
    // are.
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

// Limits the recursion from ParseObject through ParseClassValues or ParseElementRecords back to
// ParseObject. A stream nested deeper ends in a Fail instead of using up the call stack.
constexpr int kMaxDepth = 64;

// Good for one stream, read once: ParseStream, then CheckReferences, then TakeObjects, which moves
// the table out and leaves nothing to check against. After a Fail the depth and the tables stay as
// they were at that point, so the parser is not to be used again.
class Parser {
 public:
  explicit Parser(std::span<const uint8_t> bytes, std::optional<ElidedRun> elided = std::nullopt)
      : c_(bytes), elided_(elided) {}
  // Whether the elided run was met where it belongs.
  bool ElidedRunTaken() const { return elidedTaken_; }

  int32_t ParseStream() {
    uint8_t first = c_.U8("the stream header");
    if (first != kHeader)
      Throw("not a save stream: it starts with record type " + std::to_string(first) + " instead of the stream header");
    // Returned as read and not added to refs_, so CheckReferences does not cover it; the caller
    // has to look it up and be ready for no match.
    int32_t rootId = c_.I32("the root id");
    c_.I32("the header id");
    int32_t major = c_.I32("the major version");
    int32_t minor = c_.I32("the minor version");
    if (major != 1 || minor != 0)
      Throw("unsupported stream version " + std::to_string(major) + "." + std::to_string(minor));
    for (;;) {
      size_t at = c_.pos();
      uint8_t rt = c_.U8("a record");
      // The only normal way out of the loop. Bytes after the end record are not looked at, and a
      // stream without one fails in the next U8.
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
    // The two class records without member types count as objects here so that ParseObject can
    // refuse them with a message of its own.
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

  // A library must be declared before its first use, so this is checked on the spot, unlike object
  // references.
  void CheckLibrary(int32_t id, size_t at) const {
    if (!libraries_.count(id))
      Throw("the class record at offset " + std::to_string(at) + " names library " + std::to_string(id) +
            ", which has not been declared");
  }

  // Called once an object's contents have been read, so nested objects are stored before the one
  // that holds them. emplace leaves an existing entry alone, which turns a repeated id into an
  // error instead of a silent replacement.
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
        // The metadata id is the object id of an earlier record that spelled out the class.
        // Objects read through this case add nothing to metas_, so later records must name that
        // same earlier object.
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
        // Each name takes at least its length byte, so the bytes left bound the reserve below.
        int32_t n = c_.Count("the member count", 1);
        meta->memberNames.reserve(n);
        for (int32_t i = 0; i < n; ++i) meta->memberNames.push_back(c_.String("a member name"));
        // One type byte per member must be there before the three tables are sized.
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
        // The stream lists all type kinds first and then the details in the same member order,
        // hence a second loop. Kinds without a detail read nothing.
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
        // Registered before the values are read, because a value may itself be an object of this
        // class that refers back to it, as the next node of a linked list would. It must also come
        // before the move on the next line.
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
        // The cursor already stands after the text, so stepping back by its size gives the start,
        // past the length prefix.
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
        // Each dimension needs at least the four bytes of its length.
        int32_t rank = c_.Count("the array rank", 4);
        if (rank < 1 || rank > 32) Throw("bad array rank " + std::to_string(rank) + " at offset " + std::to_string(at));
        for (int32_t i = 0; i < rank; ++i) {
          int32_t len = c_.I32("an array length");
          if (len < 0) Throw("negative array length at offset " + std::to_string(at));
          obj.lengths.push_back(len);
        }
        // Only the offset kinds carry lower bounds; the comparison relies on their codes being the
        // highest.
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
        // With lengths 2147483647, 2147483647, 2147483647 and 0, the third step saturates and the
        // last brings the total back to 0.
        for (int32_t len : obj.lengths)
          if (__builtin_mul_overflow(total, static_cast<uint64_t>(len), &total)) total = UINT64_MAX;
        // A null run covers up to INT32_MAX elements in five bytes, so the bytes left cannot bound
        // an object array; this ceiling does.
        if (total > static_cast<uint64_t>(INT32_MAX) * 64)
          Throw("the array at offset " + std::to_string(at) + " claims more elements than any file could hold");
        // Only bare primitives lie packed together. Elements that are primitive arrays are records
        // of their own and take the other branch.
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
        // No minimum size is asked for, since the elements may be the left-out run and take no
        // bytes here; ParsePrimitiveElements makes the check.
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
        // Zero again, because a single null-run record can stand for many elements.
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
      // Only primitive members are written as bare bytes, their type being known from the class;
      // any other kind starts with a record type byte, even when it is null.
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
      // The first byte says how many follow, as in UTF-8: 0x41 none, 0xC3 one, 0xE2 two, 0xF0
      // three.
      size_t more = lead < 0x80 ? 0 : lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : 1;
      c_.Skip(more, "a Char");
    } else {  // Decimal is written as text
      // v.off was taken before this read, so the span kept for a Decimal includes the length
      // prefix as well as the text.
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
          // A library declaration is not the value itself, so the loop goes round for the next
          // record.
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
          // An object written in place ends up like a reference: the value holds just the id and
          // the object sits in the table. It needs no entry in refs_, as ParseObject has just
          // stored it.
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
    // The run is absent from the bytes, so its array is the one whose elements would start exactly
    // at its offset. The length is recorded but the cursor stays put: with offset 100 and length
    // 5000, the byte at 100 already belongs to the next record. dataOff then marks the gap, not
    // the data.
    if (elided_ && !elidedTaken_ && c_.pos() == elided_->offset) {
      // With one-byte elements the element count equals the byte length, so the two can be
      // compared directly.
      if (PrimSize(prim) != 1 || total != elided_->length)
        Throw("the left-out run at offset " + std::to_string(c_.pos()) + " is not this array's elements");
      obj.dataLen = elided_->length;
      elidedTaken_ = true;
      return;
    }
    if (size_t n = PrimSize(prim)) {
      // Divides the space instead of multiplying the count, so nothing can overflow: 10 bytes left
      // at 4 bytes each allow 2 elements.
      if (total > c_.Remaining() / n)
        Throw("the array at offset " + std::to_string(at) + " claims " + std::to_string(total) + " " + PrimName(prim) +
              " elements, more than the " + std::to_string(c_.Remaining()) + " bytes left could hold");
      c_.Skip(static_cast<size_t>(total) * n, "array elements");
    } else {
      // Chars and Decimals take at least one byte each, which bounds the loop below by the bytes
      // left.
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
    // Counts elements, not records: an array of 10 may be one reference followed by a null run of
    // 9. A run of 0 adds nothing but still uses up bytes, so the loop ends.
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
        // A library declaration fills no element, so i stays where it is.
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
      // i never exceeds total, so the subtraction cannot wrap, and a run longer than the elements
      // still open is caught before it is added.
      if (skip > total - i) Throw("nulls run past the end of the array at offset " + std::to_string(at));
      i += skip;
    }
  }

 public:
  // Every reference must name an object of the stream.
  void CheckReferences() const {
    // Done only after the whole stream, since a reference may name an object further on or one
    // still being read, such as the parent of the object that holds it.
    for (int32_t id : refs_)
      if (!objects_.count(id)) Throw("a reference names object " + std::to_string(id) + ", which is not in the stream");
  }

 private:
  Cursor c_;
  int depth_ = 0;
  std::optional<ElidedRun> elided_;
  bool elidedTaken_ = false;

 public:
  std::unordered_map<int32_t, Object> TakeObjects() { return std::move(objects_); }

 private:
  std::unordered_map<int32_t, Object> objects_;
  std::unordered_map<int32_t, std::shared_ptr<const ClassMeta>> metas_;
  std::unordered_set<int32_t> libraries_;
  // Ids met as references, repeats included, kept for CheckReferences.
  std::vector<int32_t> refs_;
};

}  // namespace

ParsedStream ParseRecordStream(std::span<const uint8_t> bytes) {
  Parser parser(bytes);
  ParsedStream out;
  out.rootId = parser.ParseStream();
  parser.CheckReferences();
  out.objects = parser.TakeObjects();
  return out;
}

// Takes the stream with one run of array bytes cut out. Offsets in the result count within these
// shortened bytes, so whatever follows the run lies elided.length lower than in the full stream.
ParsedStream ParseRecordStream(std::span<const uint8_t> bytes, ElidedRun elided) {
  Parser parser(bytes, elided);
  ParsedStream out;
  out.rootId = parser.ParseStream();
  // Anything read across the run's place would have read the wrong bytes.
  if (!parser.ElidedRunTaken())
    Throw("no array's elements sit at offset " + std::to_string(elided.offset) + ", where the run was left out");
  parser.CheckReferences();
  out.objects = parser.TakeObjects();
  return out;
}

}  // namespace bh::save::stream
