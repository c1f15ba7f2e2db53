/*
 * Flattens the typed map into entries. The std::map iterates in key order, so the list comes out
 * sorted; kind tells which value field was filled, and the other two keep their defaults.
 */
#include "platform/engine/PreferenceValues.h"

namespace bh {

std::vector<PreferenceStore::Entry> PreferenceValues::Entries() const {
  std::vector<PreferenceStore::Entry> out;
  out.reserve(map_.size());
  for (const auto& [k, v] : map_) {
    PreferenceStore::Entry e;
    e.key = k;
    if (auto* i = std::get_if<int>(&v)) {
      e.kind = PreferenceStore::Kind::Int;
      e.intValue = *i;
    } else if (auto* f = std::get_if<float>(&v)) {
      e.kind = PreferenceStore::Kind::Float;
      e.floatValue = *f;
    } else {
      e.kind = PreferenceStore::Kind::String;
      e.stringValue = std::get<std::string>(v);
    }
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace bh
