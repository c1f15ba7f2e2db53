// The host bridge to a Java host. The host class (named by a setting) holds
// the current activity in its public static field "currentActivity" and
// declares
//     public static native void sendMessageToGame(String object, String method, String arg);
// which the game registers; the host calls it from any of its threads and the
// message only joins the bridge's queue until the main thread's frame end.
#pragma once

#include <jni.h>

#include <string>

#include "platform/HostBridge.h"

namespace bh {

class Log;

class JniHostBridge : public HostBridge {
 public:
  // className in JNI form ("com/example/Bridge") or dotted; log receives the
  // errors of host calls (main thread only).
  JniHostBridge(JavaVM* vm, std::string className, Log* log);
  ~JniHostBridge() override;

  const char* BackendName() const override { return "jni"; }
  std::shared_ptr<HostClass> FindHostClass() override;
  bool nativesRegistered() const { return nativesRegistered_; }

  static constexpr const char* kActivityField = "currentActivity";
  static constexpr const char* kNativeName = "sendMessageToGame";
  static constexpr const char* kNativeSignature = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";

 private:
  JavaVM* vm_;
  std::string className_;
  Log* log_;
  bool nativesRegistered_ = false;
};

// The JVM of this process: the one already running (on a phone, or made by a
// test), otherwise a new one with classPath. Null when none can be had.
JavaVM* AcquireJavaVM(const std::string& classPath, Log& log);

// UTF-8 and Java strings, exact for every code point (JNI's own "UTF" calls
// use a modified encoding that differs outside the basic plane).
jstring NewJavaString(JNIEnv* env, const std::string& utf8);
std::string FromJavaString(JNIEnv* env, jstring s);

}  // namespace bh
