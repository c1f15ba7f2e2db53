/*
 * Seeds the preference store from one table: Awake walks the pairs of key and default, fills the
 * gaps, then saves once.
 */
#include "progress/Statistic.h"

#include <utility>

#include "platform/engine/Engine.h"

namespace bh {

namespace {
// Start defaults of the campaign keys, in the order they are written.
const std::pair<const char*, int> kDefaults[] = {
    {"Story", 0},         {"KillLeft", 0},      {"Character", 0},     {"CharacterUnlock", 0},
    {"LEVEL", 1},         {"HP", 100},          {"STAMINA", 100},     {"MONEY", 0},
    {"SOUL", 0},          {"HANDGUNPOWER", 20}, {"HANDGUNAMMO", 20},  {"SHOTGUNAMMO", 20},
    {"SHOTGUNPOWER", 20}, {"AK47POWER", 20},    {"AK47AMMO", 20},     {"M416POWER", 20},
    {"M416AMMO", 20},     {"PlayTime", 0},      {"PlayerPower", 100}, {"PlayerHP", 100},
};
}  // namespace

void Statistic::Awake() {
  PreferenceStore& store = Prefs();
  // Stored values are left alone, so a later Awake resets nothing: a MONEY of 50 stays 50, an
  // absent one becomes 0.
  for (const auto& [key, value] : kDefaults)
    if (!store.HasKey(key)) store.SetInt(key, value);
  store.Save();
}

}  // namespace bh
