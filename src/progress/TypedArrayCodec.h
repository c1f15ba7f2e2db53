// Richer values on top of the int/float/text preference store: booleans and
// 64-bit ints as integer keys, vectors and arrays as one Base64 text per key.
// The byte layout is what earlier versions of the game wrote, so it must not
// change. PrefsCodec and SaveLevel both expose it; each derives from its own
// instantiation so each keeps its own cursor and scratch.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace bh {

// Saves and restores typed values under string keys through static functions alone. On the array
// path, SetValue pairs an array type with a Writer that encodes one element, GetValue pairs it
// with a Reader that fills a list, and SaveBytes and LoadBytes carry the finished block to and
// from the store. The byte-level helpers work through the static cursor and scratch, so their
// calls depend on order. No member uses Tag: it exists to separate the statics, and two classes
// naming the same Tag would share one cursor.
template <class Tag>
class TypedArrayCodec {
 public:
  // First byte of every encoded block.
  enum class ArrayType : std::uint8_t {
    // These numbers are stored in saved data, so a new type takes an unused number and existing
    // ones stay put. Swapping Vector3 and Quaternion, say, would make a saved 5 read back as the
    // wrong type.
    Float = 0,
    Int32 = 1,
    Bool = 2,
    String = 3,
    Vector2 = 4,
    Vector3 = 5,
    Quaternion = 6,
    Color = 7,
  };

  // Shared encode/decode state. Not reentrant: one call at a time, on the
  // main thread.
  static int endianDiff1;
  static int endianDiff2;
  static int idx;
  static std::vector<std::uint8_t> byteBlock;

  static bool SetBool(const std::string& key, bool value);
  static bool GetBool(const std::string& key);
  static bool GetBool(const std::string& key, bool defaultValue);

  // An int key holds 32 bits, so a 64-bit value takes two of them, which is why SplitLong yields a
  // pair. Unlike the bool setters, this one gives the caller no success result.
  static void SetLong(const std::string& key, std::int64_t value);
  static std::int64_t GetLong(const std::string& key, std::int64_t defaultValue);
  static std::int64_t GetLong(const std::string& key);

  static bool SetVector2(const std::string& key, Vector2 value);
  static bool SetVector3(const std::string& key, Vector3 value);
  static bool SetQuaternion(const std::string& key, Quaternion value);
  static bool SetColor(const std::string& key, Color value);
  static Vector2 GetVector2(const std::string& key, Vector2 defaultValue);
  static Vector3 GetVector3(const std::string& key);
  static Vector3 GetVector3(const std::string& key, Vector3 defaultValue);
  static Quaternion GetQuaternion(const std::string& key);
  static Quaternion GetQuaternion(const std::string& key, Quaternion defaultValue);
  static Color GetColor(const std::string& key);
  static Color GetColor(const std::string& key, Color defaultValue);

  static bool SetIntArray(const std::string& key, const std::vector<int>& values);
  static bool SetFloatArray(const std::string& key, const std::vector<float>& values);
  static bool SetVector2Array(const std::string& key, const std::vector<Vector2>& values);
  static bool SetVector3Array(const std::string& key, const std::vector<Vector3>& values);
  static bool SetQuaternionArray(const std::string& key, const std::vector<Quaternion>& values);
  static bool SetColorArray(const std::string& key, const std::vector<Color>& values);
  static std::vector<int> GetIntArray(const std::string& key);
  // The fallback is given as one element and a count, not as a ready vector; the other array
  // getters with defaults follow the same pattern.
  static std::vector<int> GetIntArray(const std::string& key, int defaultValue, int defaultSize);
  static std::vector<float> GetFloatArray(const std::string& key);
  static std::vector<float> GetFloatArray(const std::string& key, float defaultValue, int defaultSize);
  static std::vector<Vector2> GetVector2Array(const std::string& key);
  static std::vector<Vector2> GetVector2Array(const std::string& key, Vector2 defaultValue, int defaultSize);
  static std::vector<Vector3> GetVector3Array(const std::string& key);
  static std::vector<Vector3> GetVector3Array(const std::string& key, Vector3 defaultValue, int defaultSize);
  static std::vector<Quaternion> GetQuaternionArray(const std::string& key);
  static std::vector<Quaternion> GetQuaternionArray(const std::string& key, Quaternion defaultValue, int defaultSize);
  static std::vector<Color> GetColorArray(const std::string& key);
  static std::vector<Color> GetColorArray(const std::string& key, Color defaultValue, int defaultSize);

  // std::vector<bool> packs its bits and hands out proxies instead of bool references, so code
  // written for the other element types may not compile for it.
  static bool SetBoolArray(const std::string& key, const std::vector<bool>& values);
  static std::vector<bool> GetBoolArray(const std::string& key);
  static std::vector<bool> GetBoolArray(const std::string& key, bool defaultValue, int defaultSize);

  // An empty optional is a missing (null) entry, which the setter refuses.
  static bool SetStringArray(const std::string& key, const std::vector<std::optional<std::string>>& values);
  static bool SetStringArray(const std::string& key, const std::vector<std::string>& values);
  // Takes braced lists such as {"a", "b"}. Without this overload such a call would be ambiguous,
  // since both vector forms can be built from the literals; an initializer_list parameter wins
  // over them.
  static bool SetStringArray(const std::string& key, std::initializer_list<std::string> values);
  // Entry lengths are in UTF-16 units, not bytes: a three-byte euro sign counts as 1 and a
  // four-byte emoji as 2, so a stored length can't be used directly as a byte offset into the
  // UTF-8 text.
  static std::vector<std::string> GetStringArray(const std::string& key);
  static std::vector<std::string> GetStringArray(const std::string& key, const std::string& defaultValue,
                                                 int defaultSize);

  static void ShowArrayType(const std::string& key);

 private:
  using Block = std::vector<std::uint8_t>;
  // Within this class Block means the byte vector and hides the bh::Block struct. Writers and
  // Readers are plain function pointers, so a lambda with captures can't serve as one.
  template <class T>
  using Writer = void (*)(const std::vector<T>&, Block&, int);
  template <class T>
  using Reader = void (*)(std::vector<T>&, const Block&);

  static void SplitLong(std::int64_t value, int& lowBits, int& highBits);
  // Private, yet still chosen by overload resolution: an outside call with only a key fails to
  // compile, so callers must supply a default.
  static Vector2 GetVector2(const std::string& key);

  // T is deduced from both the array and the converter, so a mismatched pair won't compile.
  // Nothing ties arrayType or vectorNumber to T, though; each caller must keep those consistent by
  // hand.
  template <class T>
  static bool SetValue(const std::string& key, const std::vector<T>& array, ArrayType arrayType, int vectorNumber,
                       Writer<T> convert);
  // Returns no status, so a caller can judge the outcome only by what is in the list.
  template <class T>
  static void GetValue(const std::string& key, std::vector<T>& list, ArrayType arrayType, int vectorNumber,
                       Reader<T> convert);
  // The array getters are overloaded, so a bare name can't be deduced as Getter; pass a lambda or
  // a cast that picks one overload.
  template <class T, class Getter>
  static std::vector<T> WithDefault(const std::string& key, T defaultValue, int defaultSize, Getter get);

  static void ConvertFromInt(const std::vector<int>& array, Block& bytes, int i);
  static void ConvertFromFloat(const std::vector<float>& array, Block& bytes, int i);
  static void ConvertFromVector2(const std::vector<Vector2>& array, Block& bytes, int i);
  static void ConvertFromVector3(const std::vector<Vector3>& array, Block& bytes, int i);
  static void ConvertFromQuaternion(const std::vector<Quaternion>& array, Block& bytes, int i);
  static void ConvertFromColor(const std::vector<Color>& array, Block& bytes, int i);
  static void ConvertToInt(std::vector<int>& list, const Block& bytes);
  static void ConvertToFloat(std::vector<float>& list, const Block& bytes);
  static void ConvertToVector2(std::vector<Vector2>& list, const Block& bytes);
  static void ConvertToVector3(std::vector<Vector3>& list, const Block& bytes);
  static void ConvertToQuaternion(std::vector<Quaternion>& list, const Block& bytes);
  static void ConvertToColor(std::vector<Color>& list, const Block& bytes);

  static void Initialize();
  // Base64 turns every 3 bytes into 4 characters, padding the last group: a 21-byte block becomes
  // 28 characters.
  static bool SaveBytes(const std::string& key, const Block& bytes);
  // Reads the key's text and decodes it; a text that is not Base64 logs the
  // corrupt-value line and yields nullopt.
  static std::optional<Block> LoadBytes(const std::string& key, const std::string& text);
  static void ConvertInt32ToBytes(int i, Block& bytes);
  static void ConvertFloatToBytes(float f, Block& bytes);
  // The block is const and no offset is passed, so successive reads advance by shared state. Read
  // fields in stored order, one statement each or in a braced list; the evaluation order of
  // ordinary function arguments is unspecified and could swap them.
  static int ConvertBytesToInt32(const Block& bytes);
  static float ConvertBytesToFloat(const Block& bytes);
  // The direction is easy to misread: this one only reads the block it is given, while
  // ConvertFrom4Bytes is the one that may modify its block.
  static void ConvertTo4Bytes(const Block& bytes);
  static void ConvertFrom4Bytes(Block& bytes);
};

}  // namespace bh
