// The values of a preference store as the game sees them: one map of typed
// values by key. Both the in-memory store and the SQLite store keep theirs
// here, so a value read with the wrong kind answers the default the same way
// in tests and in the game.
#pragma once

#include <map>
#include <string>
#include <variant>
#include <vector>

#include "platform/engine/Services.h"

namespace bh {

class PreferenceValues {
 public:
  using Value = std::variant<int, float, std::string>;
  using Map = std::map<std::string, Value>;

  bool Has(const std::string& key) const { return map_.count(key) > 0; }
  // A key holding another kind reads as absent.
  int GetInt(const std::string& key, int defaultValue) const { return Get(key, defaultValue); }
  float GetFloat(const std::string& key, float defaultValue) const { return Get(key, defaultValue); }
  std::string GetString(const std::string& key, const std::string& defaultValue) const {
    return Get(key, defaultValue);
  }
  void Set(const std::string& key, Value value) { map_[key] = std::move(value); }
  bool Erase(const std::string& key) { return map_.erase(key) > 0; }
  void Clear() { map_.clear(); }
  void Replace(Map values) { map_ = std::move(values); }
  const Value* Find(const std::string& key) const {
    auto it = map_.find(key);
    return it == map_.end() ? nullptr : &it->second;
  }
  size_t size() const { return map_.size(); }
  // Every entry, ordered by key.
  std::vector<PreferenceStore::Entry> Entries() const;

 private:
  template <class T>
  T Get(const std::string& key, const T& defaultValue) const {
    const Value* v = Find(key);
    const T* typed = v ? std::get_if<T>(v) : nullptr;
    return typed ? *typed : defaultValue;
  }
  Map map_;
};

}  // namespace bh
