/*
 * Keeps preferences in a map whose values are an int, a float or a string. Setters replace both
 * value and type unless failWrites is set, getters return a value only when the type asked for is
 * the one stored, and Entries copies the map out with each value tagged by its kind.
 */
#include "platform/headless/memory_prefs.h"

namespace bh {

int MemoryPreferenceStore::GetInt(const std::string& key, int defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  // No conversion between types: after SetFloat("volume", 1.0f), GetInt("volume", 5) returns 5,
  // just as for a missing key.
  if (auto* v = std::get_if<int>(&it->second)) return *v;
  return defaultValue;
}

float MemoryPreferenceStore::GetFloat(const std::string& key, float defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  if (auto* v = std::get_if<float>(&it->second)) return *v;
  return defaultValue;
}

std::string MemoryPreferenceStore::GetString(const std::string& key, const std::string& defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  if (auto* v = std::get_if<std::string>(&it->second)) return *v;
  return defaultValue;
}

bool MemoryPreferenceStore::SetInt(const std::string& key, int value) {
  if (failWrites) return false;
  values_[key] = value;
  return true;
}

bool MemoryPreferenceStore::SetFloat(const std::string& key, float value) {
  if (failWrites) return false;
  values_[key] = value;
  return true;
}

bool MemoryPreferenceStore::SetString(const std::string& key, const std::string& value) {
  if (failWrites) return false;
  values_[key] = value;
  return true;
}

std::vector<PreferenceStore::Entry> MemoryPreferenceStore::Entries() const {
  std::vector<Entry> out;
  for (auto& [k, v] : values_) {
    Entry e;
    e.key = k;
    // Fills only the field that matches the kind, so readers must look at kind first.
    if (auto* i = std::get_if<int>(&v)) {
      e.kind = Kind::Int;
      e.intValue = *i;
    } else if (auto* f = std::get_if<float>(&v)) {
      e.kind = Kind::Float;
      e.floatValue = *f;
    } else {
      e.kind = Kind::String;
      e.stringValue = std::get<std::string>(v);
    }
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace bh
