// The general reader and writer of the record stream our save file is made
// of (the .NET remoting binary format): record types, the primitive types,
// a little-endian writer, and a parser that walks every record of a stream
// into a table of objects by id without knowing what they mean. Mapping the
// objects onto the world's record is WorldRecord's job.
//
// Every count, length and dimension is checked against the bytes still left
// before anything is allocated; nesting is capped; errors are a Fail thrown
// inside the save code only, with a message that says what and where.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace bh::save::stream {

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

// The name of a primitive type ("Int32"), for messages.
const char* PrimName(uint8_t p);

inline std::string Str(std::string_view s) { return std::string(s); }

// Thrown inside the save code only; Deserialize turns it into a message.
struct Fail {
  std::string message;
};

[[noreturn]] void Throw(std::string message);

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

// The parsed stream: every object by id; names and data point into the bytes.
struct ParsedStream {
  int32_t rootId = 0;
  std::unordered_map<int32_t, Object> objects;
  const Object* Find(int32_t id) const {
    auto it = objects.find(id);
    return it == objects.end() ? nullptr : &it->second;
  }
};

// Parses a whole stream and checks that every reference names an object of
// it. Throws Fail. The bytes must outlive the result.
ParsedStream ParseRecordStream(std::span<const uint8_t> bytes);

// A run of the stream that the parsed buffer leaves out: in the stream,
// `length` bytes sit at `offset`, and the buffer goes on at `offset` with
// what follows them. The parse succeeds only if the run is exactly the
// elements of one byte array (that array's dataOff is then `offset`, its
// dataLen `length`); the buffer is otherwise read as the stream itself.
struct ElidedRun {
  size_t offset = 0;
  size_t length = 0;
};
ParsedStream ParseRecordStream(std::span<const uint8_t> bytes, ElidedRun elided);

}  // namespace bh::save::stream
