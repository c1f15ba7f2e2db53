// In-memory preference store for tests and tools; can be told to fail writes.
#pragma once

#include "platform/engine/PreferenceValues.h"
#include "platform/engine/Services.h"

namespace bh {

// Forwards reads, writes, deletes and listing to one PreferenceValues, so the entries last only as
// long as this object. The public failWrites and saveCount let a caller force refusals and see how
// often a save was asked for.
class MemoryPreferenceStore : public PreferenceStore {
 public:
  bool HasKey(const std::string& key) const override { return values_.Has(key); }
  // A key of another kind gives the default: after SetFloat("a", 2.0f), GetInt("a", 7) returns 7
  // although HasKey("a") is true.
  int GetInt(const std::string& key, int defaultValue = 0) const override { return values_.GetInt(key, defaultValue); }
  float GetFloat(const std::string& key, float defaultValue = 0.0f) const override {
    return values_.GetFloat(key, defaultValue);
  }
  std::string GetString(const std::string& key, const std::string& defaultValue = "") const override {
    return values_.GetString(key, defaultValue);
  }
  bool SetInt(const std::string& key, int value) override;
  bool SetFloat(const std::string& key, float value) override;
  bool SetString(const std::string& key, const std::string& value) override;
  // Deletes do not consult failWrites, so they take effect even while the setters refuse.
  void DeleteKey(const std::string& key) override { values_.Erase(key); }
  void DeleteAll() override { values_.Clear(); }
  // Writes are already visible in values_, so there is nothing to flush.
  void Save() override { ++saveCount; }
  std::vector<Entry> Entries() const override { return values_.Entries(); }

  int saveCount = 0;
  bool failWrites = false;  // simulate a store that rejects every write

 private:
  PreferenceValues values_;
};

// Records what the game asked of the device.
class HeadlessPlatform : public Platform {
 public:
  bool IsAndroid() const override { return android; }
  void OpenURL(const std::string& url) override { openedUrls.push_back(url); }
  void QuitApplication() override { quit = true; }
  bool QuitRequested() const override { return quit; }
  bool android = false;
  bool quit = false;
  std::vector<std::string> openedUrls;
};

}  // namespace bh
