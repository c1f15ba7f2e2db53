/*
 * Checks how PrefsCodec and SaveLevel turn values into preference entries and back, using an
 * in-memory store. Vectors, colors and arrays become a byte block, a kind byte followed by the
 * payload, which is stored as Base64; string arrays put their lengths in that block and their text
 * after a bar. Booleans and longs are kept as plain integers instead. The tests pin the stored
 * form, read values back, and plant damaged entries to see which error line and fallback value
 * come out. The codec calls are static and take no store, so the fixture must give its store to
 * the engine before any of them runs.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "platform/engine/Engine.h"
#include "platform/engine/MemoryPrefs.h"
#include "progress/Base64.h"
#include "progress/PrefsCodec.h"
#include "progress/SaveLevel.h"
#include "support/TestSupport.h"

namespace bh {
namespace {

// Turns hex text into bytes two digits at a time, so "01 FF" gives 1 and 255. Spaces are dropped
// first, which lets the expected blocks be grouped by field. A last digit without a partner is
// ignored.
std::vector<std::uint8_t> Hex(const std::string& hex) {
  std::vector<std::uint8_t> out;
  std::string digits;
  for (char c : hex)
    if (c != ' ') digits += c;
  for (size_t i = 0; i + 1 < digits.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  return out;
}

// Repeats whole strings and not single chars, so a multi-byte UTF-8 character stays intact.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// GoogleTest makes a new fixture for each test, so the store and log start fresh, while the codec
// classes' static members live on between tests.
class CodecTest : public ::testing::Test {
 protected:
  void SetUp() override { engine.SetPreferenceStore(store); }
  // Returns just the error lines, in the order logged. Tests compare the whole list, so a second
  // or unexpected error fails them as surely as a missing one.
  std::vector<std::string> Errors() const {
    std::vector<std::string> out;
    for (auto& l : engine.log.lines())
      if (l.level == LogLevel::Error) out.push_back(l.text);
    return out;
  }
  Engine engine;
  std::shared_ptr<MemoryPreferenceStore> store = std::make_shared<MemoryPreferenceStore>();
};

TEST(Base64, StandardAlphabetWithPaddingAndStrictDecoding) {
  const std::pair<const char*, const char*> vectors[] = {{"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
                                                         {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"foobar", "Zm9vYmFy"}};
  for (auto [plain, encoded] : vectors) {
    std::vector<std::uint8_t> bytes(plain, plain + std::strlen(plain));
    EXPECT_EQ(base64::Encode(bytes), encoded);
    EXPECT_EQ(base64::Decode(encoded), bytes) << encoded;
  }
  // These three bytes split into the six-bit values 62, 63, 62, 63, the two symbols in which the
  // standard and URL-safe alphabets differ.
  EXPECT_EQ(base64::Encode({0xFB, 0xFF, 0xBF}), "+/+/");
  // Covers missing padding, too much padding, data after padding, a trailing newline, a URL-safe
  // symbol and padding in front. Decode must refuse each one outright and return no partial bytes.
  for (const char* bad : {"Zg=", "Zg", "Z===", "Zg==Zg==", "Zm9v\n", "Zm-v", "=Zm9"})
    EXPECT_FALSE(base64::Decode(bad).has_value()) << bad;
}

// Each setter against the exact text it must leave in the store.
TEST_F(CodecTest, StoredFormats) {
  // One setter call and the bytes it must produce before Base64. Each case writes the same key, so
  // the text compared is what the latest setter left.
  struct Case {
    const char* name;
    std::function<bool()> set;
    std::vector<std::uint8_t> block;
  };
  // The first byte is the kind and the rest is little-endian: 1.0f is 0x3F800000 and so appears as
  // 0000803F. Single vectors, quaternions and colors carry kind 00, the same as a float array,
  // while arrays of them have kinds of their own. These bytes are the saved format, so changing a
  // kind number would make existing entries unreadable.
  const Case cases[] = {
      {"vector3",
       [] {
         return PrefsCodec::SetVector3("k", {1, 2, 3});
       },
       Hex("00 0000803F 00000040 00004040")},
      {"vector2",
       [] {
         return PrefsCodec::SetVector2("k", {1, 2});
       },
       Hex("00 0000803F 00000040")},
      {"quaternion",
       [] {
         return PrefsCodec::SetQuaternion("k", {0, 0, 0, 1});
       },
       Hex("00 00000000 00000000 00000000 0000803F")},
      {"color",
       [] {
         return SaveLevel::SetColor("k", {1, 0, 0, 0.5f});
       },
       Hex("00 0000803F 00000000 00000000 0000003F")},
      {"empty int array", [] { return PrefsCodec::SetIntArray("k", {}); }, Hex("01")},
      {"int array",
       [] {
         // The last value has four different bytes, so it shows the order: 0x01020304 is stored as
         // 04 03 02 01.
         return PrefsCodec::SetIntArray("k", {1, -1, 0x01020304});
       },
       Hex("01 01000000 FFFFFFFF 04030201")},
      {"float array", [] { return PrefsCodec::SetFloatArray("k", {-2.5f}); }, Hex("00 000020C0")},
      {"vector2 array",
       [] {
         return PrefsCodec::SetVector2Array("k", {{1, 2}});
       },
       Hex("04 0000803F 00000040")},
      {"vector3 array",
       [] {
         return PrefsCodec::SetVector3Array("k", {{0, 0, 1}});
       },
       Hex("05 00000000 00000000 0000803F")},
      {"quaternion array",
       [] {
         return PrefsCodec::SetQuaternionArray("k", {{0, 0, 0, 1}});
       },
       Hex("06 00000000 00000000 00000000 0000803F")},
      {"color array",
       [] {
         return SaveLevel::SetColorArray("k", {{0, 0, 0, 1}});
       },
       Hex("07 00000000 00000000 00000000 0000803F")},
      // Nine booleans take 7 bytes; element 8 is bit 0 of byte 6.
      {"bool array",
       [] {
         // Elements 0, 2 and 7 set 1 + 4 + 128 = 0x85, and the ninth opens a second byte. The
         // count in front is needed because padding bits look just like false elements.
         return PrefsCodec::SetBoolArray("k", {true, false, true, false, false, false, false, true, true});
       },
       Hex("02 09000000 85 01")},
      {"empty bool array", [] { return PrefsCodec::SetBoolArray("k", {}); }, Hex("02 00000000")},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.set()) << c.name;
    EXPECT_EQ(store->GetString("k"), base64::Encode(c.block)) << c.name;
  }
  EXPECT_TRUE(PrefsCodec::SetVector3("k", {1, 2, 3}));
  // A literal text, so this check does not lean on the Encode function used for the cases above.
  // The 13 bytes leave one over after four groups of three, hence the two padding signs.
  EXPECT_EQ(store->GetString("k"), "AAAAgD8AAABAAABAQA==");

  ASSERT_TRUE(PrefsCodec::SetStringArray("s", {"ab", "", "c|d"}));
  // The Base64 part holds kind 03 and the lengths 2, 0, 3; the strings follow with nothing between
  // them. Splitting goes by length, so the bar inside "c|d" does no harm.
  EXPECT_EQ(store->GetString("s"), "AwIAAw==|abc|d");

  EXPECT_TRUE(SaveLevel::SetBool("b", true));
  // The default of 7 is neither stored value, so a key that was never written could not pass for
  // true or false.
  EXPECT_EQ(store->GetInt("b", 7), 1);
  EXPECT_TRUE(SaveLevel::SetBool("b", false));
  EXPECT_EQ(store->GetInt("b", 7), 0);

  // A long is split over two integer keys with suffixes, and the plain key itself is never
  // written.
  PrefsCodec::SetLong("l", -1);
  EXPECT_FALSE(store->HasKey("l"));
  EXPECT_EQ(store->GetInt("l_lowBits"), -1);
  EXPECT_EQ(store->GetInt("l_highBits"), -1);
  // The low half here is 0x80000000, which as a signed integer is INT32_MIN, while the high half
  // stays 1.
  PrefsCodec::SetLong("m", 0x00000001'80000000LL);
  EXPECT_EQ(store->GetInt("m_lowBits"), INT32_MIN);
  EXPECT_EQ(store->GetInt("m_highBits"), 1);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(CodecTest, RoundTripsEveryKind) {
  EXPECT_TRUE(PrefsCodec::SetVector3("v", {1, 2, 3}));
  EXPECT_EQ(PrefsCodec::GetVector3("v"), Vector3(1, 2, 3));
  EXPECT_EQ(PrefsCodec::GetVector2("v", {9, 9}), Vector2(1, 2));  // the first components of a longer array
  PrefsCodec::SetQuaternion("q", {0.5f, -0.5f, 0.25f, 0.75f});
  EXPECT_EQ(PrefsCodec::GetQuaternion("q"), Quaternion(0.5f, -0.5f, 0.25f, 0.75f));
  PrefsCodec::SetColor("c", {0.1f, 0.2f, 0.3f, 0.4f});
  EXPECT_EQ(PrefsCodec::GetColor("c"), Color(0.1f, 0.2f, 0.3f, 0.4f));

  std::vector<int> ints = {INT32_MIN, -1, 0, 7, INT32_MAX};
  PrefsCodec::SetIntArray("i", ints);
  EXPECT_EQ(PrefsCodec::GetIntArray("i"), ints);
  // NaN could not join this list: the comparison uses ==, and NaN is not equal even to itself.
  std::vector<float> floats = {-0.0f, 1e-38f, 3.5f, std::numeric_limits<float>::infinity()};
  PrefsCodec::SetFloatArray("f", floats);
  EXPECT_EQ(PrefsCodec::GetFloatArray("f"), floats);
  std::vector<Vector2> v2 = {{1, 2}, {-3, 4}};
  PrefsCodec::SetVector2Array("v2", v2);
  EXPECT_EQ(PrefsCodec::GetVector2Array("v2"), v2);
  std::vector<Vector3> v3 = {{1, 2, 3}, {4, 5, 6}, {-7, 8, 9}};
  SaveLevel::SetVector3Array("v3", v3);
  EXPECT_EQ(SaveLevel::GetVector3Array("v3"), v3);
  std::vector<Quaternion> qs = {{0, 0, 0, 1}, {1, 0, 0, 0}};
  PrefsCodec::SetQuaternionArray("qs", qs);
  EXPECT_EQ(PrefsCodec::GetQuaternionArray("qs"), qs);
  std::vector<Color> cs = {{1, 1, 1, 1}, {0, 0.5f, 0, 0}};
  PrefsCodec::SetColorArray("cs", cs);
  EXPECT_EQ(PrefsCodec::GetColorArray("cs"), cs);
  // The sizes sit at and around byte borders: none, one bit, a full byte, one bit over, and one
  // bit into a third byte.
  for (size_t n : {0u, 1u, 8u, 9u, 17u}) {
    std::vector<bool> bits(n);
    // True at each index divisible by 3, so the pattern does not line up with bytes and a shifted
    // bit would show.
    for (size_t i = 0; i < n; ++i) bits[i] = (i * 7) % 3 == 0;
    PrefsCodec::SetBoolArray("bits", bits);
    EXPECT_EQ(PrefsCodec::GetBoolArray("bits"), bits) << n;
  }
  // Lengths count UTF-16 units: the emoji is two, the Chinese characters one each.
  std::vector<std::string> texts = {"ab", "", "c|d", "中文", "😀x", "|"};
  PrefsCodec::SetStringArray("t", texts);
  EXPECT_EQ(PrefsCodec::GetStringArray("t"), texts);
  // The first bar ends the header, since Base64 has no bar in its alphabet. The lengths that
  // follow the kind byte are 2, 0, 3, 2, 3 and 1.
  EXPECT_EQ(base64::Decode(store->GetString("t").substr(0, store->GetString("t").find('|'))),
            Hex("03 02 00 03 02 03 01"));

  PrefsCodec::SetLong("l", -1);
  EXPECT_EQ(PrefsCodec::GetLong("l"), -1);
  // Besides the extremes, these test the joint between the halves. 0x80000000 has the low half's
  // top bit set and a high half of zero, so sign-extending the low half while joining would turn
  // it negative.
  for (std::int64_t v : {INT64_MIN, INT64_MAX, std::int64_t{0x7FFFFFFF}, std::int64_t{0x80000000}, std::int64_t{-2}}) {
    PrefsCodec::SetLong("l", v);
    // The default of 5 must not appear, because both halves are present.
    EXPECT_EQ(PrefsCodec::GetLong("l", 5), v);
  }
  EXPECT_TRUE(Errors().empty());
}

// Stored texts that fail a check: one exact error line and the empty value.
TEST_F(CodecTest, DecodeFailuresLogOneLineAndReadEmpty) {
  // A planted text, a read that returns true if it gave the empty value, and the one error line
  // expected.
  struct Case {
    std::string stored;
    std::function<bool()> readsEmpty;
    const char* error;
  };
  auto enc = [](const char* hex) { return base64::Encode(Hex(hex)); };
  // One float, which serves two cases. As an Int32 array its four bytes fit and the kind is what
  // fails; as a Vector3 array they are no multiple of 12, and the size error is reported in place
  // of the kind error.
  std::string floatArray = enc("00 0000803F");
  // The kind is right for a Vector3 array, but three payload bytes do not make an element.
  std::string shortBlock = enc("05 01 02 03");
  // A valid empty Int32 array. With no payload the size suits a float reader, so its kind is what
  // gets reported.
  std::string oneByteInt = enc("01");
  std::string empty;
  std::string notBase64 = "not base64!";
  // Only two of the four count bytes are there.
  std::string shortBool = enc("02 0100");
  // Long enough for a count and one byte of bits, so the kind is what fails.
  std::string wrongBool = enc("01 01000000 01");
  // The count reads as -1.
  std::string negativeBool = enc("02 FFFFFFFF 01");
  // Eight characters that once claimed 2^31 - 1 entries; and a count one
  // past the bits that follow it.
  std::string hugeBool = enc("02 FFFFFF7F");
  // The count says 9, but the single byte after it holds 8 bits.
  std::string pastTheBits = enc("02 09000000 FF");
  // The header is whole and promises one character, but no bar separates it from the text.
  std::string noBar = enc("03 01") + "a";
  // The bar comes after two characters, too soon for a full Base64 group of four.
  std::string earlyBar = "AQ|x";
  std::string wrongStrings = enc("01 01") + "|a";
  // The lengths add up to 2 + 5 = 7 units, but three characters follow.
  std::string shortStrings = enc("03 02 05") + "|abc";
  // The length is 1 while the emoji takes two UTF-16 units, so honouring it would cut a surrogate
  // pair in half.
  std::string splitPair = enc("03 01") + "|😀";
  std::string badStringsHead = "A*A=|x";
  // The empty value depends on the type: no elements for arrays, zero for vectors, identity for a
  // quaternion and all zeros, alpha included, for a color. Single values are read as float arrays,
  // so an integer block read as a quaternion is reported as not being a Float array.
  const Case cases[] = {
      {floatArray, [] { return PrefsCodec::GetIntArray("k").empty(); }, "k is not a Int32 array"},
      {floatArray, [] { return SaveLevel::GetVector3Array("k").empty(); }, "Corrupt preference file for k"},
      {oneByteInt, [] { return PrefsCodec::GetFloatArray("k").empty(); }, "k is not a Float array"},
      {shortBlock, [] { return PrefsCodec::GetVector3Array("k").empty(); }, "Corrupt preference file for k"},
      {empty, [] { return PrefsCodec::GetIntArray("k").empty(); }, "Corrupt preference file for k"},
      {notBase64, [] { return PrefsCodec::GetVector3("k") == Vector3{}; }, "Corrupt preference file for k"},
      {oneByteInt, [] { return PrefsCodec::GetQuaternion("k") == Quaternion::identity(); }, "k is not a Float array"},
      {notBase64, [] { return PrefsCodec::GetColor("k") == Color(0, 0, 0, 0); }, "Corrupt preference file for k"},
      {shortBool, [] { return PrefsCodec::GetBoolArray("k").empty(); }, "Corrupt preference file for k"},
      {wrongBool, [] { return PrefsCodec::GetBoolArray("k").empty(); }, "k is not a boolean array"},
      {negativeBool, [] { return PrefsCodec::GetBoolArray("k").empty(); }, "Corrupt preference file for k"},
      {hugeBool, [] { return PrefsCodec::GetBoolArray("k").empty(); }, "Corrupt preference file for k"},
      {pastTheBits, [] { return SaveLevel::GetBoolArray("k", true, 3).empty(); }, "Corrupt preference file for k"},
      {notBase64, [] { return PrefsCodec::GetBoolArray("k").empty(); }, "Corrupt preference file for k"},
      {noBar, [] { return PrefsCodec::GetStringArray("k").empty(); }, "Corrupt preference file for k"},
      {earlyBar, [] { return PrefsCodec::GetStringArray("k").empty(); }, "Corrupt preference file for k"},
      {wrongStrings, [] { return PrefsCodec::GetStringArray("k").empty(); }, "k is not a string array"},
      {shortStrings, [] { return PrefsCodec::GetStringArray("k").empty(); }, "Corrupt preference file for k"},
      {splitPair, [] { return PrefsCodec::GetStringArray("k").empty(); }, "Corrupt preference file for k"},
      {badStringsHead, [] { return PrefsCodec::GetStringArray("k").empty(); }, "Corrupt preference file for k"},
  };
  int i = 0;
  for (const Case& c : cases) {
    // Cleared for each case, so the comparison below proves that this read logged exactly one
    // line.
    engine.log.Clear();
    store->SetString("k", c.stored);
    EXPECT_TRUE(c.readsEmpty()) << "case " << i;
    EXPECT_EQ(Errors(), std::vector<std::string>{c.error}) << "case " << i;
    ++i;
  }
  // The getters with a default ignore it for a present but damaged key.
  store->SetString("k", "");
  EXPECT_TRUE(PrefsCodec::GetIntArray("k", 4, 3).empty());
  EXPECT_EQ(PrefsCodec::GetVector3("k", {1, 1, 1}), Vector3{});
  EXPECT_TRUE(PrefsCodec::GetStringArray("k", "x", 2).empty());
}

// A well-formed float array that is too short for the requested type gives the same fallback as a
// damaged one, but without an error line. Reading an absent key is silent too.
TEST_F(CodecTest, ShortArraysAndSurplusBitsAreNotErrors) {
  PrefsCodec::SetFloatArray("two", {1, 2});
  EXPECT_EQ(PrefsCodec::GetVector3("two"), Vector3{});
  EXPECT_EQ(PrefsCodec::GetQuaternion("two"), Quaternion::identity());
  EXPECT_EQ(PrefsCodec::GetColor("two"), Color(0, 0, 0, 0));
  EXPECT_TRUE(PrefsCodec::GetIntArray("absent").empty());
  PrefsCodec::SetIntArray("none", {});
  EXPECT_TRUE(PrefsCodec::GetIntArray("none").empty());
  // Stored bits beyond the count drop (the writer pads to whole bytes).
  store->SetString("b", base64::Encode(Hex("02 08000000 FF")));
  EXPECT_EQ(PrefsCodec::GetBoolArray("b"), std::vector<bool>(8, true));
  store->SetString("b", base64::Encode(Hex("02 02000000 FF FF")));
  // Two bytes carry 16 bits, but the count of 2 decides the length and the other 14 are dropped.
  EXPECT_EQ(PrefsCodec::GetBoolArray("b"), (std::vector<bool>{true, true}));
  EXPECT_TRUE(Errors().empty());
}

// The array getters take a fill value and a count, so 4 and 3 give three fours. Reading with a
// default logs no error here and is not what creates the key.
TEST_F(CodecTest, DefaultsApplyOnlyToAbsentKeys) {
  EXPECT_EQ(PrefsCodec::GetIntArray("a", 4, 3), (std::vector<int>{4, 4, 4}));
  EXPECT_EQ(PrefsCodec::GetFloatArray("a", 0.5f, 2), (std::vector<float>{0.5f, 0.5f}));
  EXPECT_EQ(PrefsCodec::GetVector3Array("a", {1, 2, 3}, 1), (std::vector<Vector3>{{1, 2, 3}}));
  EXPECT_EQ(PrefsCodec::GetBoolArray("a", true, 2), (std::vector<bool>{true, true}));
  EXPECT_EQ(PrefsCodec::GetStringArray("a", "x", 2), (std::vector<std::string>{"x", "x"}));
  // A negative count gives an empty array and is not used as a size.
  EXPECT_TRUE(PrefsCodec::GetColorArray("a", {}, -1).empty());
  EXPECT_EQ(PrefsCodec::GetVector3("a", {1, 2, 3}), Vector3(1, 2, 3));
  EXPECT_EQ(PrefsCodec::GetVector2("a", {1, 2}), Vector2(1, 2));
  EXPECT_EQ(PrefsCodec::GetQuaternion("a", {1, 0, 0, 0}), Quaternion(1, 0, 0, 0));
  EXPECT_EQ(PrefsCodec::GetColor("a", Color::white()), Color::white());
  EXPECT_EQ(PrefsCodec::GetLong("a", -5), -5);
  // This default needs all 64 bits, so it would come back changed if it passed through the 32-bit
  // halves carelessly.
  EXPECT_EQ(PrefsCodec::GetLong("a", INT64_MIN + 3), INT64_MIN + 3);
  EXPECT_FALSE(SaveLevel::GetBool("a"));
  EXPECT_TRUE(SaveLevel::GetBool("a", true));
  store->SetInt("two", 2);
  EXPECT_FALSE(SaveLevel::GetBool("two", true));  // only exactly 1 is true
  PrefsCodec::SetIntArray("i", {1});
  // The stored array keeps its own length of one; the requested count does not pad it.
  EXPECT_EQ(PrefsCodec::GetIntArray("i", 4, 3), std::vector<int>{1});
}

// Each string's length is stored in one byte, which limits it to 255 UTF-16 units. A refused call
// must leave the earlier entry exactly as it was.
TEST_F(CodecTest, StringArraySetterChecksLengthInUtf16UnitsAndNullEntries) {
  PrefsCodec::SetStringArray("k", {"keep"});
  const std::string before = store->GetString("k");
  struct Case {
    std::string text;
    bool accepted;
  };
  const Case cases[] = {
      {Repeat("a", 255), true},       {Repeat("a", 256), false}, {Repeat("中", 255), true},  // 765 bytes but 255 units
      {Repeat("😀", 127) + "a", true},                                                        // 255 units
      {Repeat("😀", 128), false},                                                             // 256 units
  };
  for (const Case& c : cases) {
    engine.log.Clear();
    // Puts the known entry back, because an accepted case overwrites it and a refused one is
    // judged by finding it unchanged.
    store->SetString("k", before);
    // A valid string comes before the one under test, so a length check that looked only at the
    // first entry would be caught.
    EXPECT_EQ(PrefsCodec::SetStringArray("k", {"x", c.text}), c.accepted) << c.text.size();
    if (c.accepted) {
      EXPECT_EQ(PrefsCodec::GetStringArray("k"), (std::vector<std::string>{"x", c.text}));
    } else {
      EXPECT_EQ(store->GetString("k"), before);
      EXPECT_EQ(Errors(), std::vector<std::string>{"Strings cannot be longer than 255 characters when setting k"});
    }
  }
  engine.log.Clear();
  store->SetString("k", before);
  // Optional entries are how a null string can be expressed here. It is refused with its own
  // message and is not stored as an empty string.
  std::vector<std::optional<std::string>> withNull = {"a", std::nullopt};
  EXPECT_FALSE(PrefsCodec::SetStringArray("k", withNull));
  EXPECT_EQ(store->GetString("k"), before);
  EXPECT_EQ(Errors(), std::vector<std::string>{"Can't save null entries in the string array when setting k"});
}

// A store that refuses writes is reported through the return value alone; the log must stay empty
// at every level.
TEST_F(CodecTest, SettersReportAStoreThatRefusesWrites) {
  store->failWrites = true;
  EXPECT_FALSE(SaveLevel::SetBool("k", true));
  EXPECT_FALSE(PrefsCodec::SetVector3("k", {1, 2, 3}));
  EXPECT_FALSE(PrefsCodec::SetIntArray("k", {1}));
  EXPECT_FALSE(PrefsCodec::SetBoolArray("k", {true}));
  EXPECT_FALSE(PrefsCodec::SetStringArray("k", {"a"}));
  PrefsCodec::SetLong("k", 1);
  // No result is taken from SetLong, so the missing key stands as the evidence that nothing was
  // written.
  EXPECT_FALSE(store->HasKey("k_lowBits"));
  EXPECT_TRUE(engine.log.lines().empty());
}

TEST_F(CodecTest, ShowArrayTypeNamesTheStoredKind) {
  // Even an empty array writes its kind byte, which is enough for the type to be named.
  PrefsCodec::SetVector3Array("v", {});
  PrefsCodec::ShowArrayType("v");
  PrefsCodec::SetVector3("single", {});
  // A single vector is named a Float array because it is stored under the float kind.
  PrefsCodec::ShowArrayType("single");
  // Kind 9 has no name here, so the number itself is printed.
  store->SetString("odd", base64::Encode(Hex("09 00")));
  SaveLevel::ShowArrayType("odd");
  PrefsCodec::ShowArrayType("absent");
  // A string array as the codec writes it: lengths in Base64, "|", the text.
  PrefsCodec::SetStringArray("names", {"ab", "", "c|d"});
  PrefsCodec::ShowArrayType("names");
  std::vector<std::string> lines;
  for (auto& l : engine.log.lines()) {
    EXPECT_EQ(l.level, LogLevel::Info);
    lines.push_back(l.text);
  }
  // Five calls leave four lines, since the absent key logs nothing.
  EXPECT_EQ(lines, (std::vector<std::string>{"v is a Vector3 array", "single is a Float array", "odd is a 9 array",
                                             "names is a String array"}));
}

// PrefsCodec and SaveLevel share a format but not their static members. The cursor values below
// come from the setter called just before, so another codec call slipped in between would change
// them.
TEST_F(CodecTest, EachClassKeepsItsOwnState) {
  EXPECT_NE(&PrefsCodec::idx, &SaveLevel::idx);
  EXPECT_NE(&PrefsCodec::byteBlock, &SaveLevel::byteBlock);
  // Checked at compile time: the two enums are separate types even though their kinds are numbered
  // for the same stored format.
  static_assert(!std::is_same_v<PrefsCodec::ArrayType, SaveLevel::ArrayType>);
  static_assert(static_cast<int>(SaveLevel::ArrayType::Color) == 7);
  SaveLevel::SetIntArray("a", {1});
  int saveLevelCursor = SaveLevel::idx;
  // The cursor ends after the kind byte and one integer: 1 + 4 = 5. The vector below gives 1 + 3 x
  // 4 = 13 in the other class and must leave this one at 5.
  EXPECT_EQ(saveLevelCursor, 5);
  PrefsCodec::SetVector3("b", {1, 2, 3});
  EXPECT_EQ(PrefsCodec::idx, 13);
  EXPECT_EQ(SaveLevel::idx, saveLevelCursor);
  EXPECT_EQ(PrefsCodec::byteBlock.size(), 4u);
  EXPECT_EQ(PrefsCodec::endianDiff1, 0);  // the build machines are little-endian
  // SaveLevel is also a behaviour a scene can carry.
  auto& level = engine.CreateObject("saver").AddComponent<SaveLevel>();
  EXPECT_STREQ(level.KindName(), "SaveLevel");
}

}  // namespace
}  // namespace bh
