// The host bridge to a Java host. The host class (named by a setting) holds
// the current activity in its public static field "currentActivity" and
// declares
//     public static native void sendMessageToGame(String object, String method, String arg);
// which the game registers; the host calls it from any of its threads and the
// message only joins the bridge's queue until the main thread's frame end.
//
// Class lookups: on a phone a thread the game attached itself sees only the
// system class loader, where FindClass misses the app's own classes. So the
// bridge captures, when it starts (on a thread that sees the app), the host
// class as a global reference and the class loader that can find it (the one
// passed in, such as the activity's, else the host class's own, else the
// starting thread's context loader), and uses those for every later lookup.
#pragma once

#include <jni.h>

#include <string>

#include "platform/services/HostBridge.h"

namespace bh {

class Log;

class JniHostBridge : public HostBridge {
 public:
  // className in JNI form ("com/example/Bridge") or dotted; log receives the
  // errors of host calls (main thread only). classLoader, when given, is the
  // loader that sees the host's classes (a local or global reference; the
  // bridge keeps its own).
  JniHostBridge(JavaVM* vm, std::string className, Log* log, jobject classLoader = nullptr);
  ~JniHostBridge() override;

  const char* BackendName() const override { return "jni"; }
  std::shared_ptr<HostClass> FindHostClass() override;
  bool nativesRegistered() const { return nativesRegistered_; }

  static constexpr const char* kActivityField = "currentActivity";
  static constexpr const char* kNativeName = "sendMessageToGame";
  static constexpr const char* kNativeSignature = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";

 private:
  // The host class through the loader captured at start; a local reference.
  jclass LookUpHostClass(JNIEnv* env, std::string& why);

  JavaVM* vm_;
  std::string className_;
  Log* log_;
  bool nativesRegistered_ = false;
  jclass hostClass_ = nullptr;  // global reference once found
  jobject loader_ = nullptr;    // global reference, or null for FindClass
};

// The JVM of this process: the one already running (on a phone, or made by a
// test), otherwise a new one with classPath. The game does not link the JVM:
// its library is loaded here, only when the JNI host is chosen, from
// jvmLibrary (empty: the JDK the game was built with). Null when none can be
// had, with the reason logged.
JavaVM* AcquireJavaVM(const std::string& classPath, Log& log, const std::string& jvmLibrary = "");

// UTF-8 and Java strings, exact for every code point (JNI's own "UTF" calls
// use a modified encoding that differs outside the basic plane).
jstring NewJavaString(JNIEnv* env, const std::string& utf8);
std::string FromJavaString(JNIEnv* env, jstring s);

}  // namespace bh
