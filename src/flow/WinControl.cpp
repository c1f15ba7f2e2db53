#include "flow/WinControl.h"

namespace bh {

void WinControl::Tolevelselect() {
  levelx = Prefs().GetInt("LEVEL", 0);
  // A counter already at or past the last level is stored back as it is.
  if (levelx < kLastLevel) ++levelx;
  Prefs().SetInt("LEVEL", levelx);
  Prefs().Save();
  Engine::Current().LoadScene(1);
}

}  // namespace bh
