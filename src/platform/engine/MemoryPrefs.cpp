/*
 * Implements the typed setters. Each checks failWrites before touching values_, so a refused write
 * returns false and leaves any earlier value under that key unchanged.
 */
#include "platform/engine/MemoryPrefs.h"

namespace bh {

bool MemoryPreferenceStore::SetInt(const std::string& key, int value) {
  if (failWrites) return false;
  values_.Set(key, value);
  return true;
}

bool MemoryPreferenceStore::SetFloat(const std::string& key, float value) {
  if (failWrites) return false;
  values_.Set(key, value);
  return true;
}

bool MemoryPreferenceStore::SetString(const std::string& key, const std::string& value) {
  if (failWrites) return false;
  values_.Set(key, value);
  return true;
}

}  // namespace bh
