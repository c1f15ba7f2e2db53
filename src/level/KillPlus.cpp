#include "level/KillPlus.h"

#include <climits>

namespace bh {

void KillPlus::Kill1() {
  int v = Prefs().GetInt("KillLeft", kill);
  // The counter has no floor by design; only the int range stops it.
  kill = v == INT_MIN ? v : v - 1;
  // Kills come in bursts; the store flushes them on its own schedule.
  Prefs().SetInt("KillLeft", kill);
}

}  // namespace bh
