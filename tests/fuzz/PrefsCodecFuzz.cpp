// The typed-array values stored as text in the preference store, from any
// bytes: every reader of the codec must give a value or its default.
#include <cstdint>
#include <string>

#include "platform/engine/Engine.h"
#include "progress/PrefsCodec.h"
#include "progress/SaveLevel.h"

namespace {

template <class Codec>
void ReadEverything(const std::string& key) {
  (void)Codec::GetBool(key, true);
  (void)Codec::GetLong(key, 7);
  (void)Codec::GetVector2(key, {1, 2});
  (void)Codec::GetVector3(key);
  (void)Codec::GetQuaternion(key);
  (void)Codec::GetColor(key);
  (void)Codec::GetIntArray(key);
  (void)Codec::GetIntArray(key, 3, 4);
  (void)Codec::GetFloatArray(key);
  (void)Codec::GetFloatArray(key, 1.5f, 4);
  (void)Codec::GetVector2Array(key);
  (void)Codec::GetVector3Array(key);
  (void)Codec::GetQuaternionArray(key);
  (void)Codec::GetColorArray(key);
  (void)Codec::GetBoolArray(key);
  (void)Codec::GetBoolArray(key, true, 4);
  (void)Codec::GetStringArray(key);
  (void)Codec::GetStringArray(key, "x", 4);
  Codec::ShowArrayType(key);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bh::Engine* engine = new bh::Engine();  // one for the whole run, as in the game
  engine->log.Clear();
  std::string text(reinterpret_cast<const char*>(data), size);
  auto& prefs = engine->prefs();
  // As the text a key holds, and as an integer key of the same name.
  prefs.SetString("fuzz", text);
  ReadEverything<bh::PrefsCodec>("fuzz");
  ReadEverything<bh::SaveLevel>("fuzz");
  int asInt = 0;
  for (size_t i = 0; i < size && i < 4; ++i) asInt = asInt << 8 | data[i];
  prefs.SetInt("fuzz", asInt);
  ReadEverything<bh::PrefsCodec>("fuzz");
  prefs.DeleteKey("fuzz");
  return 0;
}
