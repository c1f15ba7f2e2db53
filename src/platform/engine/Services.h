// Service interfaces the behaviours reach through the engine. Each has a
// headless implementation for tests; the game picks real backends in app/.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace bh {

// The persistent key-value store of 32-bit ints, floats and texts. Writes are
// visible at once; Save() asks for them to reach persistent storage. Setters
// return false when the store could not take the value.
class PreferenceStore {
 public:
  enum class Kind { Int, Float, String };
  struct Entry {
    std::string key;
    Kind kind;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
  };
  virtual ~PreferenceStore() = default;
  virtual bool HasKey(const std::string& key) const = 0;
  virtual int GetInt(const std::string& key, int defaultValue = 0) const = 0;
  virtual float GetFloat(const std::string& key, float defaultValue = 0.0f) const = 0;
  virtual std::string GetString(const std::string& key, const std::string& defaultValue = "") const = 0;
  virtual bool SetInt(const std::string& key, int value) = 0;
  virtual bool SetFloat(const std::string& key, float value) = 0;
  virtual bool SetString(const std::string& key, const std::string& value) = 0;
  virtual void DeleteKey(const std::string& key) = 0;
  virtual void DeleteAll() = 0;
  virtual void Save() = 0;
  // Every entry, ordered by key (tools and tests).
  virtual std::vector<Entry> Entries() const = 0;
  // Called once a frame with the game clock; stores that flush on a timer use it.
  virtual void Tick(double /*wallSeconds*/) {}
};

// Queries about the device the game runs on.
class Platform {
 public:
  virtual ~Platform() = default;
  virtual bool IsAndroid() const = 0;
  virtual void OpenURL(const std::string& url) = 0;
  // Asks the application to end after the current frame.
  virtual void QuitApplication() = 0;
  virtual bool QuitRequested() const = 0;
  // Hands a file the game made for the player (a screenshot) to them as a
  // download named `name`, where files in the data folder are out of their
  // reach (a browser). True when it did; the game's copy is then not needed.
  virtual bool OfferDownload(const std::string& /*path*/, const std::string& /*name*/) { return false; }
};

// Screen size in pixels.
struct Screen {
  int width = 1280;
  int height = 720;
  // How the player asked the interface to be drawn (the accessibility
  // settings, applied by ApplyInterfaceSettings): every canvas's size and
  // text over its own scale, and a solid panel behind every text.
  float interfaceScale = 1.0f;
  bool highContrast = false;
};

}  // namespace bh
