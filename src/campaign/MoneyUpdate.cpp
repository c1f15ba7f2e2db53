/*
 * Copies the stored MONEY value into a label, 0 when missing.
 */
#include "campaign/MoneyUpdate.h"

#include <string>

namespace bh {

void MoneyUpdate::Update() {
  gold = Prefs().GetInt("MONEY", 0);
  if (Money) Money->text = std::to_string(gold);
}

}  // namespace bh
