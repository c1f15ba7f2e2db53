/*
 * Packs typed values and arrays into preference strings and unpacks them again. An array becomes a
 * block of bytes, a kind byte first and little-endian data after it, which is stored as Base64;
 * string arrays add their text behind a "|". Setters run through a converter that writes at a
 * shared cursor, and getters check size and kind before the matching converter reads from it. The
 * cursor, the scratch bytes and the byte-order offsets are static per Tag, so each pass must start
 * with Initialize and two passes of one Tag must not interleave.
 */
#include "progress/TypedArrayCodec.h"

#include <bit>
#include <cstring>

#include "platform/engine/Engine.h"
#include "progress/Base64.h"
#include "progress/PrefsCodec.h"
#include "progress/SaveLevel.h"
#include "progress/Utf16.h"

namespace bh {

namespace {
// The table is indexed by the numeric value of ArrayType, so its order must match that enum.
// Outside 0 to 7 the result is null, which must not be appended to a string.
const char* ArrayTypeName(int kind) {
  static const char* const names[] = {"Float", "Int32", "Bool", "String", "Vector2", "Vector3", "Quaternion", "Color"};
  return kind >= 0 && kind < 8 ? names[kind] : nullptr;
}
const std::string kCorrupt = "Corrupt preference file for ";
}  // namespace

// Every Tag has its own copy of these four statics, so a pass through PrefsCodec does not move the
// cursor of SaveLevel.
template <class Tag>
int TypedArrayCodec<Tag>::endianDiff1 = 0;
template <class Tag>
int TypedArrayCodec<Tag>::endianDiff2 = 0;
// Position in the block of the next byte to read or write. It starts at 1 because byte 0 holds the
// kind.
template <class Tag>
int TypedArrayCodec<Tag>::idx = 1;
template <class Tag>
std::vector<std::uint8_t> TypedArrayCodec<Tag>::byteBlock;

// ---- booleans and 64-bit integers -------------------------------------------

template <class Tag>
bool TypedArrayCodec<Tag>::SetBool(const std::string& key, bool value) {
  // An exception from the store is turned into false, so callers need to check only the result.
  try {
    return Prefs().SetInt(key, value ? 1 : 0);
  } catch (...) {
    return false;
  }
}

template <class Tag>
bool TypedArrayCodec<Tag>::GetBool(const std::string& key) {
  // Only a stored 1 counts as true; any other number, such as 2, reads as false.
  return Prefs().GetInt(key) == 1;
}

template <class Tag>
bool TypedArrayCodec<Tag>::GetBool(const std::string& key, bool defaultValue) {
  return Prefs().GetInt(key, defaultValue ? 1 : 0) == 1;
}

// Cuts the 64-bit pattern into two ints the store can hold. 5000000000 gives a high half of 1 and
// a low half of 705032704; -2 gives -1 and -2.
template <class Tag>
void TypedArrayCodec<Tag>::SplitLong(std::int64_t value, int& lowBits, int& highBits) {
  auto bits = static_cast<std::uint64_t>(value);
  lowBits = static_cast<int>(static_cast<std::uint32_t>(bits & 0xFFFFFFFFu));
  highBits = static_cast<int>(static_cast<std::uint32_t>(bits >> 32));
}

// The value lives under two derived keys and nothing is written under the plain key, so
// HasKey(key) does not tell whether a long is stored.
template <class Tag>
void TypedArrayCodec<Tag>::SetLong(const std::string& key, std::int64_t value) {
  int lowBits, highBits;
  SplitLong(value, lowBits, highBits);
  Prefs().SetInt(key + "_lowBits", lowBits);
  Prefs().SetInt(key + "_highBits", highBits);
}

template <class Tag>
std::int64_t TypedArrayCodec<Tag>::GetLong(const std::string& key, std::int64_t defaultValue) {
  int lowBits, highBits;
  // The default is split the same way so that each lookup can fall back to its own half; with both
  // keys absent the halves join into the default again.
  SplitLong(defaultValue, lowBits, highBits);
  lowBits = Prefs().GetInt(key + "_lowBits", lowBits);
  highBits = Prefs().GetInt(key + "_highBits", highBits);
  // Each half passes through uint32_t to stop sign extension. A low half of -2 with a high half of
  // 0 must give 4294967294; widened directly, its sign bits would overwrite the high half.
  std::uint64_t bits =
      (static_cast<std::uint64_t>(static_cast<std::uint32_t>(highBits)) << 32) | static_cast<std::uint32_t>(lowBits);
  return static_cast<std::int64_t>(bits);
}

template <class Tag>
std::int64_t TypedArrayCodec<Tag>::GetLong(const std::string& key) {
  return GetLong(key, 0);
}

// ---- single vectors ---------------------------------------------------------

template <class Tag>
bool TypedArrayCodec<Tag>::SetVector2(const std::string& key, Vector2 v) {
  // Single vectors are stored as plain float arrays, so their kind byte is Float. GetVector2Array
  // refuses such a key, and ShowArrayType reports it as Float.
  return SetFloatArray(key, {v.x, v.y});
}
template <class Tag>
bool TypedArrayCodec<Tag>::SetVector3(const std::string& key, Vector3 v) {
  return SetFloatArray(key, {v.x, v.y, v.z});
}
template <class Tag>
bool TypedArrayCodec<Tag>::SetQuaternion(const std::string& key, Quaternion q) {
  // The component order is part of the stored form: GetQuaternion takes the floats back by
  // position, with w last.
  return SetFloatArray(key, {q.x, q.y, q.z, q.w});
}
template <class Tag>
bool TypedArrayCodec<Tag>::SetColor(const std::string& key, Color c) {
  return SetFloatArray(key, {c.r, c.g, c.b, c.a});
}

// An absent key, a damaged value and a too short array all end here as fewer than two floats and
// give a default-constructed vector. Extra floats are ignored.
template <class Tag>
Vector2 TypedArrayCodec<Tag>::GetVector2(const std::string& key) {
  auto f = GetFloatArray(key);
  if (f.size() < 2) return Vector2{};
  return {f[0], f[1]};
}
// The default covers only an absent key. A value that is present but unreadable gives the fallback
// of the one-argument form instead; the vector, quaternion and color forms below follow the same
// rule.
template <class Tag>
Vector2 TypedArrayCodec<Tag>::GetVector2(const std::string& key, Vector2 defaultValue) {
  return Prefs().HasKey(key) ? GetVector2(key) : defaultValue;
}
template <class Tag>
Vector3 TypedArrayCodec<Tag>::GetVector3(const std::string& key) {
  auto f = GetFloatArray(key);
  if (f.size() < 3) return Vector3{};
  return {f[0], f[1], f[2]};
}
template <class Tag>
Vector3 TypedArrayCodec<Tag>::GetVector3(const std::string& key, Vector3 defaultValue) {
  return Prefs().HasKey(key) ? GetVector3(key) : defaultValue;
}
template <class Tag>
Quaternion TypedArrayCodec<Tag>::GetQuaternion(const std::string& key) {
  auto f = GetFloatArray(key);
  // The fallback is the identity, a valid rotation that turns nothing, rather than four zeros.
  if (f.size() < 4) return Quaternion::identity();
  return {f[0], f[1], f[2], f[3]};
}
template <class Tag>
Quaternion TypedArrayCodec<Tag>::GetQuaternion(const std::string& key, Quaternion defaultValue) {
  return Prefs().HasKey(key) ? GetQuaternion(key) : defaultValue;
}
template <class Tag>
Color TypedArrayCodec<Tag>::GetColor(const std::string& key) {
  auto f = GetFloatArray(key);
  // Unreadable colors come back as black with zero alpha.
  if (f.size() < 4) return Color(0, 0, 0, 0);
  return {f[0], f[1], f[2], f[3]};
}
template <class Tag>
Color TypedArrayCodec<Tag>::GetColor(const std::string& key, Color defaultValue) {
  return Prefs().HasKey(key) ? GetColor(key) : defaultValue;
}

// ---- numeric and vector arrays ----------------------------------------------

template <class Tag>
bool TypedArrayCodec<Tag>::SetIntArray(const std::string& key, const std::vector<int>& values) {
  // The number is the count of 4-byte fields per element. It must equal what the converter writes
  // for one element, and the getter must name the same kind and count.
  return SetValue<int>(key, values, ArrayType::Int32, 1, &ConvertFromInt);
}
template <class Tag>
bool TypedArrayCodec<Tag>::SetFloatArray(const std::string& key, const std::vector<float>& values) {
  return SetValue<float>(key, values, ArrayType::Float, 1, &ConvertFromFloat);
}
template <class Tag>
bool TypedArrayCodec<Tag>::SetVector2Array(const std::string& key, const std::vector<Vector2>& values) {
  return SetValue<Vector2>(key, values, ArrayType::Vector2, 2, &ConvertFromVector2);
}
template <class Tag>
bool TypedArrayCodec<Tag>::SetVector3Array(const std::string& key, const std::vector<Vector3>& values) {
  return SetValue<Vector3>(key, values, ArrayType::Vector3, 3, &ConvertFromVector3);
}
template <class Tag>
bool TypedArrayCodec<Tag>::SetQuaternionArray(const std::string& key, const std::vector<Quaternion>& values) {
  return SetValue<Quaternion>(key, values, ArrayType::Quaternion, 4, &ConvertFromQuaternion);
}
template <class Tag>
bool TypedArrayCodec<Tag>::SetColorArray(const std::string& key, const std::vector<Color>& values) {
  return SetValue<Color>(key, values, ArrayType::Color, 4, &ConvertFromColor);
}

// Shared by the array getters that take a default. The default is used only when the key is
// absent; a present but damaged value goes through get and comes back empty.
template <class Tag>
template <class T, class Getter>
std::vector<T> TypedArrayCodec<Tag>::WithDefault(const std::string& key, T defaultValue, int defaultSize, Getter get) {
  if (Prefs().HasKey(key)) return get(key);
  // A negative size would have no meaning; it reads as no elements.
  if (defaultSize <= 0) return {};
  // A value of 7 and a size of 3 give {7, 7, 7}. The parentheses matter: with braces, a vector of
  // int would treat both arguments as elements.
  return std::vector<T>(static_cast<size_t>(defaultSize), defaultValue);
}

// GetValue leaves the list untouched when it fails, so an empty result may mean an absent key, a
// damaged value or a stored empty array.
template <class Tag>
std::vector<int> TypedArrayCodec<Tag>::GetIntArray(const std::string& key) {
  std::vector<int> list;
  GetValue<int>(key, list, ArrayType::Int32, 1, &ConvertToInt);
  return list;
}
template <class Tag>
std::vector<int> TypedArrayCodec<Tag>::GetIntArray(const std::string& key, int defaultValue, int defaultSize) {
  // The lambda picks the one-argument overload; the bare name of an overloaded function could not
  // be deduced as Getter.
  return WithDefault<int>(key, defaultValue, defaultSize, [](const std::string& k) { return GetIntArray(k); });
}
template <class Tag>
std::vector<float> TypedArrayCodec<Tag>::GetFloatArray(const std::string& key) {
  std::vector<float> list;
  GetValue<float>(key, list, ArrayType::Float, 1, &ConvertToFloat);
  return list;
}
template <class Tag>
std::vector<float> TypedArrayCodec<Tag>::GetFloatArray(const std::string& key, float defaultValue, int defaultSize) {
  return WithDefault<float>(key, defaultValue, defaultSize, [](const std::string& k) { return GetFloatArray(k); });
}
template <class Tag>
std::vector<Vector2> TypedArrayCodec<Tag>::GetVector2Array(const std::string& key) {
  std::vector<Vector2> list;
  GetValue<Vector2>(key, list, ArrayType::Vector2, 2, &ConvertToVector2);
  return list;
}
template <class Tag>
std::vector<Vector2> TypedArrayCodec<Tag>::GetVector2Array(const std::string& key, Vector2 defaultValue,
                                                           int defaultSize) {
  return WithDefault<Vector2>(key, defaultValue, defaultSize, [](const std::string& k) { return GetVector2Array(k); });
}
template <class Tag>
std::vector<Vector3> TypedArrayCodec<Tag>::GetVector3Array(const std::string& key) {
  std::vector<Vector3> list;
  GetValue<Vector3>(key, list, ArrayType::Vector3, 3, &ConvertToVector3);
  return list;
}
template <class Tag>
std::vector<Vector3> TypedArrayCodec<Tag>::GetVector3Array(const std::string& key, Vector3 defaultValue,
                                                           int defaultSize) {
  return WithDefault<Vector3>(key, defaultValue, defaultSize, [](const std::string& k) { return GetVector3Array(k); });
}
template <class Tag>
std::vector<Quaternion> TypedArrayCodec<Tag>::GetQuaternionArray(const std::string& key) {
  std::vector<Quaternion> list;
  GetValue<Quaternion>(key, list, ArrayType::Quaternion, 4, &ConvertToQuaternion);
  return list;
}
template <class Tag>
std::vector<Quaternion> TypedArrayCodec<Tag>::GetQuaternionArray(const std::string& key, Quaternion defaultValue,
                                                                 int defaultSize) {
  return WithDefault<Quaternion>(key, defaultValue, defaultSize,
                                 [](const std::string& k) { return GetQuaternionArray(k); });
}
template <class Tag>
std::vector<Color> TypedArrayCodec<Tag>::GetColorArray(const std::string& key) {
  std::vector<Color> list;
  GetValue<Color>(key, list, ArrayType::Color, 4, &ConvertToColor);
  return list;
}
template <class Tag>
std::vector<Color> TypedArrayCodec<Tag>::GetColorArray(const std::string& key, Color defaultValue, int defaultSize) {
  return WithDefault<Color>(key, defaultValue, defaultSize, [](const std::string& k) { return GetColorArray(k); });
}

// Builds the whole block in memory and stores it in one go. Three Vector3 values take 4 * 3 * 3 +
// 1 = 37 bytes; an empty array is just its kind byte and reads back as empty.
template <class Tag>
template <class T>
bool TypedArrayCodec<Tag>::SetValue(const std::string& key, const std::vector<T>& array, ArrayType arrayType,
                                    int vectorNumber, Writer<T> convert) {
  Block bytes(4 * static_cast<size_t>(vectorNumber) * array.size() + 1);
  bytes[0] = static_cast<std::uint8_t>(arrayType);
  // This must come before the loop: it puts the cursor behind the kind byte and makes sure the
  // scratch has its four bytes.
  Initialize();
  // Converters find their element by i but write at the cursor, so elements must be visited once
  // each and in order.
  for (size_t i = 0; i < array.size(); ++i) convert(array, bytes, static_cast<int>(i));
  return SaveBytes(key, bytes);
}

// Appends the stored elements to list, or nothing at all if a check fails. An absent key is
// silent; a damaged value or a wrong kind is logged.
template <class Tag>
template <class T>
void TypedArrayCodec<Tag>::GetValue(const std::string& key, std::vector<T>& list, ArrayType arrayType, int vectorNumber,
                                    Reader<T> convert) {
  if (!Prefs().HasKey(key)) return;
  auto bytes = LoadBytes(key, Prefs().GetString(key));
  if (!bytes) return;
  size_t fieldBytes = 4 * static_cast<size_t>(vectorNumber);
  // The data must be a whole number of elements, since the readers do no bounds check of their
  // own. For Vector3, 37 bytes leave 36, three elements of 12. The empty test comes first because
  // size() - 1 would wrap around on an empty block.
  if (bytes->empty() || (bytes->size() - 1) % fieldBytes != 0) {
    GameLog().Error(kCorrupt + key);
    return;
  }
  // Size alone cannot tell Int32 from Float, or Quaternion from Color, as their elements are
  // equally long; only the kind byte can.
  if ((*bytes)[0] != static_cast<std::uint8_t>(arrayType)) {
    GameLog().Error(key + " is not a " + ArrayTypeName(static_cast<int>(arrayType)) + " array");
    return;
  }
  Initialize();
  size_t end = (bytes->size() - 1) / fieldBytes;
  list.reserve(list.size() + end);
  for (size_t i = 0; i < end; ++i) convert(list, *bytes);
}

// Each converter from here to ConvertFromColor appends one element at the cursor. The order of its
// fields is the stored format, and the ConvertTo function of the same type must read them in that
// order.
template <class Tag>
void TypedArrayCodec<Tag>::ConvertFromInt(const std::vector<int>& array, Block& bytes, int i) {
  ConvertInt32ToBytes(array[static_cast<size_t>(i)], bytes);
}
template <class Tag>
void TypedArrayCodec<Tag>::ConvertFromFloat(const std::vector<float>& array, Block& bytes, int i) {
  ConvertFloatToBytes(array[static_cast<size_t>(i)], bytes);
}
template <class Tag>
void TypedArrayCodec<Tag>::ConvertFromVector2(const std::vector<Vector2>& array, Block& bytes, int i) {
  const Vector2& v = array[static_cast<size_t>(i)];
  ConvertFloatToBytes(v.x, bytes);
  ConvertFloatToBytes(v.y, bytes);
}
template <class Tag>
void TypedArrayCodec<Tag>::ConvertFromVector3(const std::vector<Vector3>& array, Block& bytes, int i) {
  const Vector3& v = array[static_cast<size_t>(i)];
  ConvertFloatToBytes(v.x, bytes);
  ConvertFloatToBytes(v.y, bytes);
  ConvertFloatToBytes(v.z, bytes);
}
template <class Tag>
void TypedArrayCodec<Tag>::ConvertFromQuaternion(const std::vector<Quaternion>& array, Block& bytes, int i) {
  const Quaternion& q = array[static_cast<size_t>(i)];
  ConvertFloatToBytes(q.x, bytes);
  ConvertFloatToBytes(q.y, bytes);
  ConvertFloatToBytes(q.z, bytes);
  ConvertFloatToBytes(q.w, bytes);
}
template <class Tag>
void TypedArrayCodec<Tag>::ConvertFromColor(const std::vector<Color>& array, Block& bytes, int i) {
  const Color& c = array[static_cast<size_t>(i)];
  ConvertFloatToBytes(c.r, bytes);
  ConvertFloatToBytes(c.g, bytes);
  ConvertFloatToBytes(c.b, bytes);
  ConvertFloatToBytes(c.a, bytes);
}

// The readers mirror the writers: each takes one element from the cursor, moves past it and
// appends it to the list.
template <class Tag>
void TypedArrayCodec<Tag>::ConvertToInt(std::vector<int>& list, const Block& bytes) {
  list.push_back(ConvertBytesToInt32(bytes));
}
template <class Tag>
void TypedArrayCodec<Tag>::ConvertToFloat(std::vector<float>& list, const Block& bytes) {
  list.push_back(ConvertBytesToFloat(bytes));
}
template <class Tag>
void TypedArrayCodec<Tag>::ConvertToVector2(std::vector<Vector2>& list, const Block& bytes) {
  // Every read moves the cursor, so the fields are filled in separate statements. As arguments of
  // one function call they could be evaluated in any order and swap x and y.
  Vector2 v;
  v.x = ConvertBytesToFloat(bytes);
  v.y = ConvertBytesToFloat(bytes);
  list.push_back(v);
}
template <class Tag>
void TypedArrayCodec<Tag>::ConvertToVector3(std::vector<Vector3>& list, const Block& bytes) {
  Vector3 v;
  v.x = ConvertBytesToFloat(bytes);
  v.y = ConvertBytesToFloat(bytes);
  v.z = ConvertBytesToFloat(bytes);
  list.push_back(v);
}
template <class Tag>
void TypedArrayCodec<Tag>::ConvertToQuaternion(std::vector<Quaternion>& list, const Block& bytes) {
  Quaternion q;
  q.x = ConvertBytesToFloat(bytes);
  q.y = ConvertBytesToFloat(bytes);
  q.z = ConvertBytesToFloat(bytes);
  q.w = ConvertBytesToFloat(bytes);
  list.push_back(q);
}
template <class Tag>
void TypedArrayCodec<Tag>::ConvertToColor(std::vector<Color>& list, const Block& bytes) {
  Color c;
  c.r = ConvertBytesToFloat(bytes);
  c.g = ConvertBytesToFloat(bytes);
  c.b = ConvertBytesToFloat(bytes);
  c.a = ConvertBytesToFloat(bytes);
  list.push_back(c);
}

// ---- boolean arrays ---------------------------------------------------------

template <class Tag>
bool TypedArrayCodec<Tag>::SetBoolArray(const std::string& key, const std::vector<bool>& values) {
  // The layout is the kind byte, a 4-byte count, then one bit per value, rounded up to whole
  // bytes. Ten values take 5 + 17 / 8 = 7 bytes.
  Block bytes(5 + (values.size() + 7) / 8);
  bytes[0] = static_cast<std::uint8_t>(ArrayType::Bool);
  // The block starts zeroed, so only true values need a write. The lowest bit comes first: value 9
  // lands in byte 5 + 9 / 8 = 6, at bit 1.
  for (size_t i = 0; i < values.size(); ++i)
    if (values[i]) bytes[5 + i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
  // With the cursor at 1 the count fills bytes 1 to 4, ahead of the bits already set from byte 5
  // on.
  Initialize();
  ConvertInt32ToBytes(static_cast<int>(values.size()), bytes);
  return SaveBytes(key, bytes);
}

// The exact count is stored because the bits are padded to full bytes: seven bytes could hold 9 to
// 16 values, and only the count tells which.
template <class Tag>
std::vector<bool> TypedArrayCodec<Tag>::GetBoolArray(const std::string& key) {
  if (!Prefs().HasKey(key)) return {};
  auto bytes = LoadBytes(key, Prefs().GetString(key));
  if (!bytes) return {};
  // Kind and count need five bytes; with fewer, reading the count would run past the end. Exactly
  // five is valid when the count is 0.
  if (bytes->size() < 5) {
    GameLog().Error(kCorrupt + key);
    return {};
  }
  if ((*bytes)[0] != static_cast<std::uint8_t>(ArrayType::Bool)) {
    GameLog().Error(key + " is not a boolean array");
    return {};
  }
  Initialize();
  int count = ConvertBytesToInt32(*bytes);
  // The writer always stores every bit it counts, so a negative count or one
  // larger than the bits that follow can only come from a damaged value (and
  // would otherwise claim up to two billion entries from eight characters).
  const size_t stored = (bytes->size() - 5) * 8;
  // The sign is tested before the cast, which would turn a negative count into a huge size. Seven
  // bytes hold 16 bits, so a count of 10 passes and 17 is refused.
  if (count < 0 || static_cast<size_t>(count) > stored) {
    GameLog().Error(kCorrupt + key);
    return {};
  }
  std::vector<bool> result(static_cast<size_t>(count), false);
  for (size_t i = 0; i < result.size(); ++i) result[i] = ((*bytes)[5 + i / 8] >> (i % 8)) & 1u;
  return result;
}

template <class Tag>
std::vector<bool> TypedArrayCodec<Tag>::GetBoolArray(const std::string& key, bool defaultValue, int defaultSize) {
  return WithDefault<bool>(key, defaultValue, defaultSize, [](const std::string& k) { return GetBoolArray(k); });
}

// ---- string arrays ----------------------------------------------------------

template <class Tag>
bool TypedArrayCodec<Tag>::SetStringArray(const std::string& key,
                                          const std::vector<std::optional<std::string>>& values) {
  // The block holds the kind and one length byte per string; the text follows the "|" unencoded
  // and without separators. {"ab", "c"} gives the lengths 2 and 1 and the text "abc".
  Block bytes(values.size() + 1);
  bytes[0] = static_cast<std::uint8_t>(ArrayType::String);
  Initialize();
  std::string joined;
  for (const auto& s : values) {
    // Nothing has been stored at this point, so a refused array leaves the previous value of the
    // key in place.
    if (!s) {
      GameLog().Error("Can't save null entries in the string array when setting " + key);
      return false;
    }
    // The length is counted in utf16 units, not in the bytes of the std::string, and
    // GetStringArray must measure the same way. It has to fit one byte, hence the limit of 255.
    size_t units = utf16::Length(*s);
    if (units >= 256) {
      GameLog().Error("Strings cannot be longer than 255 characters when setting " + key);
      return false;
    }
    bytes[static_cast<size_t>(idx)] = static_cast<std::uint8_t>(units);
    idx += 1;
    joined += *s;
  }
  try {
    return Prefs().SetString(key, base64::Encode(bytes) + "|" + joined);
  } catch (...) {
    return false;
  }
}

// Wrapping every string in an optional means the null check cannot fail here; the length limit
// still applies.
template <class Tag>
bool TypedArrayCodec<Tag>::SetStringArray(const std::string& key, const std::vector<std::string>& values) {
  return SetStringArray(key, std::vector<std::optional<std::string>>(values.begin(), values.end()));
}

// A braced list would fit both vector forms equally well; C++ prefers an initializer_list
// parameter, so this overload settles the call.
template <class Tag>
bool TypedArrayCodec<Tag>::SetStringArray(const std::string& key, std::initializer_list<std::string> values) {
  return SetStringArray(key, std::vector<std::optional<std::string>>(values.begin(), values.end()));
}

// Rebuilds the strings by cutting the text into pieces of the stored lengths. Any damage found on
// the way discards the whole array, including strings already cut.
template <class Tag>
std::vector<std::string> TypedArrayCodec<Tag>::GetStringArray(const std::string& key) {
  if (!Prefs().HasKey(key)) return {};
  std::string complete = Prefs().GetString(key);
  // The first "|" is the divider, because Base64 has no such character. Later ones belong to the
  // strings, which may therefore contain it.
  size_t separator = complete.find('|');
  // Even one byte takes four characters in padded Base64, so a shorter prefix cannot hold the kind
  // byte.
  if (separator == std::string::npos || separator < 4) {
    GameLog().Error(kCorrupt + key);
    return {};
  }
  auto bytes = LoadBytes(key, complete.substr(0, separator));
  if (!bytes) return {};
  if (bytes->empty() || (*bytes)[0] != static_cast<std::uint8_t>(ArrayType::String)) {
    GameLog().Error(key + " is not a string array");
    return {};
  }
  Initialize();
  std::vector<std::string> result;
  result.reserve(bytes->size() - 1);
  // This is a view into complete, which has to stay alive and unchanged until the loop ends; the
  // results are copies.
  std::string_view rest = std::string_view(complete).substr(separator + 1);
  for (size_t i = 1; i < bytes->size(); ++i) {
    // The cursor and i both start at 1 and move together, one length byte per string.
    size_t units = (*bytes)[static_cast<size_t>(idx)];
    idx += 1;
    // Turns a length in units into a count of bytes in the remaining text. No answer means that
    // length cannot be cut from it, and the array is given up.
    auto taken = utf16::BytesForUnits(rest, units);
    if (!taken) {
      GameLog().Error(kCorrupt + key);
      return {};
    }
    result.emplace_back(rest.substr(0, *taken));
    rest.remove_prefix(*taken);
  }
  return result;
}

template <class Tag>
std::vector<std::string> TypedArrayCodec<Tag>::GetStringArray(const std::string& key, const std::string& defaultValue,
                                                              int defaultSize) {
  return WithDefault<std::string>(key, defaultValue, defaultSize,
                                  [](const std::string& k) { return GetStringArray(k); });
}

template <class Tag>
void TypedArrayCodec<Tag>::ShowArrayType(const std::string& key) {
  // A string array keeps its lengths in Base64 before a "|" and the strings
  // after it; only the Base64 part says the kind.
  const std::string stored = Prefs().GetString(key);
  // Without a "|" find returns npos, and substr then takes the whole text, which is right for the
  // other kinds.
  auto bytes = LoadBytes(key, stored.substr(0, stored.find('|')));
  if (!bytes || bytes->empty()) return;
  int kind = (*bytes)[0];
  // A kind byte outside the table is shown as its number.
  const char* name = ArrayTypeName(kind);
  GameLog().Info(key + " is a " + (name ? std::string(name) : std::to_string(kind)) + " array");
}

// ---- bytes ------------------------------------------------------------------

template <class Tag>
void TypedArrayCodec<Tag>::Initialize() {
  // The offsets steer the two 4-byte helpers below. With 0 and 0 the bytes keep their order; with
  // 3 and 1 the positions 0, 1, 2, 3 become 3, 2, 1, 0, a full reversal.
  if constexpr (std::endian::native == std::endian::big) {
    endianDiff1 = 3;
    endianDiff2 = 1;
  } else {
    endianDiff1 = 0;
    endianDiff2 = 0;
  }
  // The helpers index the scratch without checking its size, so it must have four bytes before the
  // first conversion. Later passes reuse it.
  if (byteBlock.size() != 4) byteBlock.assign(4, 0);
  idx = 1;
}

// Stores the block as Base64 text and, like SetBool, reports an exception as false.
template <class Tag>
bool TypedArrayCodec<Tag>::SaveBytes(const std::string& key, const Block& bytes) {
  try {
    return Prefs().SetString(key, base64::Encode(bytes));
  } catch (...) {
    return false;
  }
}

// Logs text that does not decode and returns nullopt, so callers can simply stop without a second
// message.
template <class Tag>
std::optional<typename TypedArrayCodec<Tag>::Block> TypedArrayCodec<Tag>::LoadBytes(const std::string& key,
                                                                                    const std::string& text) {
  auto bytes = base64::Decode(text);
  if (!bytes) GameLog().Error(kCorrupt + key);
  return bytes;
}

// Copies the bits of the int into the scratch in host order; the helper then puts them into stored
// order. 258, or 0x00000102, is stored as 02 01 00 00.
template <class Tag>
void TypedArrayCodec<Tag>::ConvertInt32ToBytes(int i, Block& bytes) {
  std::memcpy(byteBlock.data(), &i, 4);
  ConvertFrom4Bytes(bytes);
}

// Floats are kept as their bit pattern, not as text, so no digits are lost. 1.0f, or 0x3F800000,
// is stored as 00 00 80 3F.
template <class Tag>
void TypedArrayCodec<Tag>::ConvertFloatToBytes(float f, Block& bytes) {
  std::memcpy(byteBlock.data(), &f, 4);
  ConvertFrom4Bytes(bytes);
}

// The counterpart of ConvertInt32ToBytes; the helper both fills the scratch and moves the cursor,
// so each call yields the next value.
template <class Tag>
int TypedArrayCodec<Tag>::ConvertBytesToInt32(const Block& bytes) {
  ConvertTo4Bytes(bytes);
  int i;
  std::memcpy(&i, byteBlock.data(), 4);
  return i;
}

template <class Tag>
float TypedArrayCodec<Tag>::ConvertBytesToFloat(const Block& bytes) {
  ConvertTo4Bytes(bytes);
  float f;
  std::memcpy(&f, byteBlock.data(), 4);
  return f;
}

// Block bytes are little-endian; the scratch holds host order.
template <class Tag>
void TypedArrayCodec<Tag>::ConvertTo4Bytes(const Block& bytes) {
  // Nothing here checks that four bytes remain at the cursor. GetValue ensures it by its test for
  // whole elements, GetBoolArray by asking for at least five bytes.
  auto at = static_cast<size_t>(idx);
  byteBlock[static_cast<size_t>(endianDiff1)] = bytes[at];
  byteBlock[static_cast<size_t>(1 + endianDiff2)] = bytes[at + 1];
  byteBlock[static_cast<size_t>(2 - endianDiff2)] = bytes[at + 2];
  byteBlock[static_cast<size_t>(3 - endianDiff1)] = bytes[at + 3];
  idx += 4;
}

// The inverse of ConvertTo4Bytes, with the same index for each position; a change to one must be
// made in the other, or saved values no longer read back.
template <class Tag>
void TypedArrayCodec<Tag>::ConvertFrom4Bytes(Block& bytes) {
  auto at = static_cast<size_t>(idx);
  bytes[at] = byteBlock[static_cast<size_t>(endianDiff1)];
  bytes[at + 1] = byteBlock[static_cast<size_t>(1 + endianDiff2)];
  bytes[at + 2] = byteBlock[static_cast<size_t>(2 - endianDiff2)];
  bytes[at + 3] = byteBlock[static_cast<size_t>(3 - endianDiff1)];
  idx += 4;
}

// The template bodies are defined here, so these lines generate the code for both tags. A further
// tag needs its own line, or its users will not link.
template class TypedArrayCodec<PrefsCodec>;
template class TypedArrayCodec<SaveLevel>;

}  // namespace bh
