#include "campaign/Prize.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

namespace bh {

namespace {
// Currencies never wrap: a sum past the int range stays at its edge.
int Saturate(int64_t v) {
  return static_cast<int>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
}  // namespace

void Prize::Start() {
  int64_t m = Prefs().GetInt("PlayTime", 1);
  Random& rnd = SharedRandom();
  // An empty range (m = 0) yields its lower bound, so no reward at all.
  goldprize = rnd.Range(Saturate(10 * m), Saturate(500 * m));
  soulprize = rnd.Range(Saturate(10 * m), Saturate(50 * m));
}

void Prize::Update() {
  if (goldnumber) goldnumber->text = std::to_string(goldprize);
  if (soulnumber) soulnumber->text = std::to_string(soulprize);
}

void Prize::Double() {
  if (doubletime) return;
  doubletime = true;
  goldprize = Saturate(int64_t{goldprize} * 2);
  soulprize = Saturate(int64_t{soulprize} * 2);
}

void Prize::Save() {
  // No guard: every press pays the rewards as they stand now.
  PreferenceStore& store = Prefs();
  store.SetInt("MONEY", Saturate(int64_t{store.GetInt("MONEY", 0)} + goldprize));
  store.SetInt("SOUL", Saturate(int64_t{store.GetInt("SOUL", 0)} + soulprize));
  store.Save();
}

}  // namespace bh
