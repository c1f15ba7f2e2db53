// The bridge to the application that hosts the game (an Android activity on a
// phone). The game calls host methods by name with an ordered argument list;
// the host answers later with messages addressed to a scene object by name.
// Backends: none (no host), a simulated host for the desktop, JNI.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Engine.h"

namespace bh {

// One argument of a host call; the kinds map to Java's int, String and String[].
struct HostArg {
  enum class Kind { Int, String, StringArray };
  Kind kind = Kind::Int;
  int32_t intValue = 0;
  std::string text;
  std::vector<std::string> texts;

  HostArg(int32_t v) : kind(Kind::Int), intValue(v) {}
  HostArg(std::string v) : kind(Kind::String), text(std::move(v)) {}
  HostArg(const char* v) : kind(Kind::String), text(v) {}
  HostArg(std::vector<std::string> v) : kind(Kind::StringArray), texts(std::move(v)) {}

  // The argument's part of a Java method descriptor.
  const char* JavaType() const {
    switch (kind) {
      case Kind::Int:
        return "I";
      case Kind::String:
        return "Ljava/lang/String;";
      case Kind::StringArray:
        return "[Ljava/lang/String;";
    }
    return "";
  }
  // For log lines: 16, "text", ["a","b"].
  std::string Describe() const {
    switch (kind) {
      case Kind::Int:
        return std::to_string(intValue);
      case Kind::String:
        return "\"" + text + "\"";
      case Kind::StringArray: {
        std::string s = "[";
        for (size_t i = 0; i < texts.size(); ++i) s += (i ? ",\"" : "\"") + texts[i] + "\"";
        return s + "]";
      }
    }
    return "";
  }
};
using HostArgs = std::vector<HostArg>;

// Java method descriptor of a call: "(ILjava/lang/String;)V" and the like.
inline std::string JavaDescriptor(const HostArgs& args, bool returnsText) {
  std::string d = "(";
  for (auto& a : args) d += a.JavaType();
  return d + (returnsText ? ")Ljava/lang/String;" : ")V");
}

// The host's activity: methods called by name. Calls return when the host
// method has returned; a method that is missing or fails is logged by the
// backend and reads as an empty text.
class HostObject {
 public:
  virtual ~HostObject() = default;
  virtual void Call(const std::string& method, const HostArgs& args) = 0;
  virtual std::string CallText(const std::string& method, const HostArgs& args) = 0;
};

// The host class through which the current activity is reached.
class HostClass {
 public:
  virtual ~HostClass() = default;
  // Empty when the host has no current activity.
  virtual std::shared_ptr<HostObject> CurrentActivity() = 0;
};

// The service. Host messages may arrive on any thread of the host; they are
// only queued there and handed to the engine on the main thread at the end of
// each frame, so the receivers run between frames.
class HostBridge : public FrameListener {
 public:
  struct Message {
    std::string object, method, arg;
  };

  ~HostBridge() override = default;
  virtual const char* BackendName() const = 0;
  // Empty when no host can be reached.
  virtual std::shared_ptr<HostClass> FindHostClass() = 0;

  // Thread-safe.
  void PostMessage(std::string object, std::string method, std::string arg) {
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.push_back({std::move(object), std::move(method), std::move(arg)});
  }
  std::vector<Message> TakeMessages() {
    std::lock_guard<std::mutex> lock(queueMutex_);
    return std::exchange(queue_, {});
  }

  // The host's word that the app goes to the background (a phone's home
  // key, a call): it is the whole game's to hear, not one receiver's, so it
  // goes to Engine::SendToBackground whatever object it names.
  static constexpr const char* kAppBackground = "onAppBackground";

  void OnFrameEnd(Engine& engine) override {
    BeforeDelivery(engine);
    for (auto& m : TakeMessages()) {
      if (m.method == kAppBackground) {
        engine.SendToBackground();
        continue;
      }
      engine.SendMessageTo(m.object, m.method, m.arg);
    }
  }

 protected:
  // Main thread, once a frame, before the queue is handed over.
  virtual void BeforeDelivery(Engine&) {}

 private:
  std::mutex queueMutex_;
  std::vector<Message> queue_;
};

// Registers the bridge with the engine (service and frame hook).
inline void InstallHostBridge(Engine& engine, std::shared_ptr<HostBridge> bridge) {
  if (!bridge) return;
  if (auto* old = engine.GetService<HostBridge>()) engine.RemoveFrameListener(old);
  engine.AddFrameListener(bridge.get());
  engine.SetService<HostBridge>(std::move(bridge));
}

}  // namespace bh
