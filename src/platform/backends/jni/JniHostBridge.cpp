/*
 * Connects the game to a Java host through JNI, in both directions. Outward, FindHostClass
 * resolves the class and registers the native callback on it, the class object reads the current
 * activity, and that object turns each call into a Java method call. Inward, Java calls
 * NativeSendMessage, which hands the three strings to the one bridge held in g_target. Objects
 * that outlive a call are held by global references, and each entry point asks for the JNIEnv of
 * its own thread, since an environment is valid on one thread only.
 */
#include "platform/backends/jni/JniHostBridge.h"

#include <dlfcn.h>

#include <mutex>
#include <vector>

#include "platform/core/Log.h"

namespace bh {

namespace {

// The bridge that receives host messages. The native method may run on any
// Java thread, so it is reached under a lock and only queues.
std::mutex g_targetMutex;
JniHostBridge* g_target = nullptr;

// Gives the calling thread's environment, attaching the thread if the VM does not know it yet.
// Null means that attaching failed or that the VM does not support the version asked for, so
// callers must check it.
JNIEnv* EnvOf(JavaVM* vm) {
  JNIEnv* env = nullptr;
  jint r = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
  if (r == JNI_EDETACHED) {
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return nullptr;
  } else if (r != JNI_OK) {
    return nullptr;
  }
  return env;
}

// FindClass wants slashes: "a.b.Host" becomes "a/b/Host".
std::string Slashed(std::string name) {
  for (char& c : name)
    if (c == '.') c = '/';
  return name;
}

// Takes a pending Java exception, clears it and returns its text.
std::string TakeException(JNIEnv* env) {
  jthrowable ex = env->ExceptionOccurred();
  if (!ex) return "";
  // Must come before the lookups below, since JNI allows very few calls while an exception is
  // pending. The local reference ex stays valid after the clear.
  env->ExceptionClear();
  std::string text = "Java exception";
  jclass cls = env->FindClass("java/lang/Object");
  jmethodID toString = cls ? env->GetMethodID(cls, "toString", "()Ljava/lang/String;") : nullptr;
  if (toString) {
    auto s = static_cast<jstring>(env->CallObjectMethod(ex, toString));
    // toString is Java code and may throw itself; that second exception is cleared and the general
    // text is kept.
    if (env->ExceptionCheck())
      env->ExceptionClear();
    else if (s)
      text = FromJavaString(env, s);
  }
  return text;
}

void JNICALL NativeSendMessage(JNIEnv* env, jclass, jstring object, jstring method, jstring arg) {
  std::string o = object ? FromJavaString(env, object) : "";
  std::string m = method ? FromJavaString(env, method) : "";
  std::string a = arg ? FromJavaString(env, arg) : "";
  // The strings are converted before the lock is taken, to hold it briefly. It stays held during
  // PostMessage because the bridge's destructor takes the same lock to withdraw g_target, and so
  // cannot finish while a message is being handed over.
  std::lock_guard<std::mutex> lock(g_targetMutex);
  if (g_target) g_target->PostMessage(std::move(o), std::move(m), std::move(a));
}

// Takes over the global reference it is given and deletes it at the end. The log is a bare
// pointer, so it must outlive this object.
class JniObject : public HostObject {
 public:
  JniObject(JavaVM* vm, jobject globalRef, Log* log) : vm_(vm), obj_(globalRef), log_(log) {}
  ~JniObject() override {
    if (JNIEnv* env = EnvOf(vm_)) env->DeleteGlobalRef(obj_);
  }
  void Call(const std::string& method, const HostArgs& args) override { Invoke(method, args, false); }
  std::string CallText(const std::string& method, const HostArgs& args) override { return Invoke(method, args, true); }

 private:
  void Fail(const std::string& what) {
    if (log_) log_->Error("Host bridge: " + what);
  }

  std::string Invoke(const std::string& method, const HostArgs& args, bool returnsText) {
    JNIEnv* env = EnvOf(vm_);
    if (!env) {
      Fail("no Java environment on this thread for " + method);
      return "";
    }
    // The frame frees every local reference of the call at once, on early returns too; on a thread
    // that never returns to Java they would otherwise pile up. Two arguments ask for room for 18
    // references.
    if (env->PushLocalFrame(static_cast<jint>(args.size()) + 16) != JNI_OK) {
      Fail("out of Java memory calling " + method + ": " + TakeException(env));
      return "";
    }
    std::string result = InvokeInFrame(env, method, args, returnsText);
    // The result is already a C++ string, so no reference has to survive the frame.
    env->PopLocalFrame(nullptr);
    return result;
  }

  std::string InvokeInFrame(JNIEnv* env, const std::string& method, const HostArgs& args, bool returnsText) {
    std::string descriptor = JavaDescriptor(args, returnsText);
    jclass cls = env->GetObjectClass(obj_);
    // The lookup matches the descriptor exactly: a host method with the right name but other
    // parameter or return types is not found.
    jmethodID id = env->GetMethodID(cls, method.c_str(), descriptor.c_str());
    if (!id) {
      // A failed lookup leaves an exception pending, which must be cleared before the next JNI
      // call.
      TakeException(env);
      Fail("the host has no method " + method + descriptor);
      return "";
    }
    // The number of arguments is known only at run time, hence the jvalue array and the call
    // variants ending in A.
    std::vector<jvalue> values(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
      const HostArg& a = args[i];
      switch (a.kind) {
        case HostArg::Kind::Int:
          values[i].i = a.intValue;
          break;
        case HostArg::Kind::String:
          values[i].l = NewJavaString(env, a.text);
          break;
        case HostArg::Kind::StringArray: {
          jclass stringClass = env->FindClass("java/lang/String");
          jobjectArray arr = env->NewObjectArray(static_cast<jsize>(a.texts.size()), stringClass, nullptr);
          if (!arr) {
            Fail("out of Java memory calling " + method + ": " + TakeException(env));
            return "";
          }
          for (size_t k = 0; k < a.texts.size(); ++k) {
            jstring s = NewJavaString(env, a.texts[k]);
            env->SetObjectArrayElement(arr, static_cast<jsize>(k), s);
            // Dropped on each pass, since the array now holds the string; a long array would
            // otherwise outgrow the frame's reserved room.
            env->DeleteLocalRef(s);
          }
          values[i].l = arr;
          break;
        }
      }
    }
    std::string result;
    if (returnsText) {
      auto s = static_cast<jstring>(env->CallObjectMethodA(obj_, id, values.data()));
      // The exception check comes first because the returned reference means nothing after a
      // throw; the result then stays empty.
      if (!env->ExceptionCheck() && s) result = FromJavaString(env, s);
    } else {
      env->CallVoidMethodA(obj_, id, values.data());
    }
    if (env->ExceptionCheck()) Fail(method + " failed in the host: " + TakeException(env));
    return result;
  }

  JavaVM* vm_;
  jobject obj_;
  Log* log_;
};

// Owns its own global reference to the class, apart from the one the bridge caches, so it stays
// usable after the bridge is gone.
class JniClass : public HostClass {
 public:
  JniClass(JavaVM* vm, jclass globalRef, Log* log) : vm_(vm), cls_(globalRef), log_(log) {}
  ~JniClass() override {
    if (JNIEnv* env = EnvOf(vm_)) env->DeleteGlobalRef(cls_);
  }

  // Read through reflection so the field may be declared with the host's own
  // activity type.
  std::shared_ptr<HostObject> CurrentActivity() override {
    JNIEnv* env = EnvOf(vm_);
    if (!env || env->PushLocalFrame(8) != JNI_OK) return nullptr;
    std::shared_ptr<HostObject> out;
    jclass classClass = env->FindClass("java/lang/Class");
    jclass fieldClass = env->FindClass("java/lang/reflect/Field");
    jmethodID getField = classClass
                             ? env->GetMethodID(classClass, "getField", "(Ljava/lang/String;)Ljava/lang/reflect/Field;")
                             : nullptr;
    jmethodID get =
        fieldClass ? env->GetMethodID(fieldClass, "get", "(Ljava/lang/Object;)Ljava/lang/Object;") : nullptr;
    jobject activity = nullptr;
    if (getField && get) {
      // cls_ is itself a java.lang.Class object, so getField is called on it as an instance
      // method. It finds public fields only, inherited ones included.
      jobject field = env->CallObjectMethod(cls_, getField, NewJavaString(env, JniHostBridge::kActivityField));
      // The null target fits a static field; for an instance field get throws, and the block below
      // logs it.
      if (field && !env->ExceptionCheck()) activity = env->CallObjectMethod(field, get, nullptr);
    }
    if (env->ExceptionCheck()) {
      std::string why = TakeException(env);
      if (log_) log_->Error(std::string("Host bridge: cannot read ") + JniHostBridge::kActivityField + ": " + why);
      activity = nullptr;
    }
    // The global reference has to be made before the frame is popped, which frees the local one. A
    // field that holds null gives a null result without an error in the log.
    if (activity) out = std::make_shared<JniObject>(vm_, env->NewGlobalRef(activity), log_);
    env->PopLocalFrame(nullptr);
    return out;
  }

 private:
  JavaVM* vm_;
  jclass cls_;
  Log* log_;
};

}  // namespace

// Decodes to UTF-16 by hand because NewStringUTF expects Java's modified UTF-8, which writes zero
// and characters above U+FFFF differently. The caller owns the local reference returned.
jstring NewJavaString(JNIEnv* env, const std::string& utf8) {
  std::u16string units;
  units.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    // These defaults stand for a byte that cannot start a sequence: one replacement character, one
    // byte consumed.
    char32_t cp = 0xFFFD;
    size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c >> 5) == 0x6) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c >> 4) == 0xE) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c >> 3) == 0x1E) {
      len = 4;
      cp = c & 0x07;
    }
    if (len > 1) {
      // The length is checked before any following byte is read, so a sequence cut off at the end
      // does not read past the string.
      bool ok = i + len <= utf8.size();
      for (size_t k = 1; ok && k < len; ++k) {
        unsigned char cc = static_cast<unsigned char>(utf8[i + k]);
        if ((cc >> 6) != 0x2) ok = false;
        // Each following byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC, the euro
        // sign.
        cp = (cp << 6) | (cc & 0x3F);
      }
      if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        cp = 0xFFFD;
        // Only the lead byte is given up, so decoding resumes at the very next byte and valid text
        // after a broken sequence survives.
        len = 1;
      }
    }
    i += len;
    if (cp >= 0x10000) {
      // Above U+FFFF a surrogate pair is needed: 0x1F600 less 0x10000 is 0xF600, which splits into
      // 0xD83D and 0xDE00.
      cp -= 0x10000;
      units.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      units.push_back(static_cast<char16_t>(cp));
    }
  }
  return env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
}

// The reverse of NewJavaString, yielding standard UTF-8. A null string, or characters the VM
// cannot provide, give an empty result.
std::string FromJavaString(JNIEnv* env, jstring s) {
  std::string out;
  if (!s) return out;
  jsize n = env->GetStringLength(s);
  const jchar* chars = env->GetStringChars(s, nullptr);
  if (!chars) return out;
  for (jsize i = 0; i < n; ++i) {
    char32_t cp = chars[i];
    // The bound on i + 1 keeps a high surrogate at the very end from reading past the characters;
    // it falls to the next branch and becomes U+FFFD, as UTF-8 has no form for half a pair.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && chars[i + 1] >= 0xDC00 && chars[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (chars[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      // Two bytes carry 5 and 6 bits: 0xE9 becomes C3 A9.
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  env->ReleaseStringChars(s, chars);
  return out;
}

namespace {

// The inverse of Slashed, for ClassLoader.loadClass, which takes names with dots.
std::string Dotted(std::string name) {
  for (char& c : name)
    if (c == '/') c = '.';
  return name;
}

// Calls a no-argument method returning an object; null (exception cleared)
// when anything is missing.
jobject CallObject(JNIEnv* env, jobject target, const char* cls, const char* method, const char* sig) {
  if (!target) return nullptr;
  jclass c = env->FindClass(cls);
  jmethodID m = c ? env->GetMethodID(c, method, sig) : nullptr;
  jobject out = m ? env->CallObjectMethod(target, m) : nullptr;
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    out = nullptr;
  }
  // Released by hand, as no local frame surrounds these helpers; the returned object is the
  // caller's to delete.
  if (c) env->DeleteLocalRef(c);
  return out;
}

jobject ContextClassLoader(JNIEnv* env) {
  jclass threadClass = env->FindClass("java/lang/Thread");
  jmethodID current =
      threadClass ? env->GetStaticMethodID(threadClass, "currentThread", "()Ljava/lang/Thread;") : nullptr;
  jobject thread = current ? env->CallStaticObjectMethod(threadClass, current) : nullptr;
  // Cleared here so that CallObject starts without a pending exception; a null thread makes it
  // return null.
  if (env->ExceptionCheck()) env->ExceptionClear();
  jobject loader = CallObject(env, thread, "java/lang/Thread", "getContextClassLoader", "()Ljava/lang/ClassLoader;");
  if (thread) env->DeleteLocalRef(thread);
  if (threadClass) env->DeleteLocalRef(threadClass);
  return loader;
}

}  // namespace

JniHostBridge::JniHostBridge(JavaVM* vm, std::string className, Log* log, jobject classLoader)
    : vm_(vm), className_(Slashed(std::move(className))), log_(log) {
  {
    std::lock_guard<std::mutex> lock(g_targetMutex);
    // The newest bridge takes over incoming messages, even when no environment can be had below.
    g_target = this;
  }
  JNIEnv* env = vm_ ? EnvOf(vm_) : nullptr;
  if (!env) return;
  if (classLoader) {
    // A loader passed in settles the matter: the class itself is looked up only when FindHostClass
    // is called.
    loader_ = env->NewGlobalRef(classLoader);
    return;
  }
  // Found from here (the thread that starts the bridge sees the app): keep
  // the class itself and the loader that defined it.
  if (jclass local = env->FindClass(className_.c_str())) {
    hostClass_ = static_cast<jclass>(env->NewGlobalRef(local));
    jobject own = CallObject(env, local, "java/lang/Class", "getClassLoader", "()Ljava/lang/ClassLoader;");
    if (own) loader_ = env->NewGlobalRef(own), env->DeleteLocalRef(own);
    env->DeleteLocalRef(local);
    return;
  }
  // The failed FindClass left an exception pending, which would spoil the calls that follow.
  env->ExceptionClear();
  // Not yet visible to FindClass: the loader this thread was given may see
  // it (the host class can appear later, as when its jar loads late).
  if (jobject context = ContextClassLoader(env)) {
    loader_ = env->NewGlobalRef(context);
    env->DeleteLocalRef(context);
  }
}

JniHostBridge::~JniHostBridge() {
  {
    std::lock_guard<std::mutex> lock(g_targetMutex);
    // A later bridge may have taken over by now; it must keep receiving when an older one goes.
    if (g_target == this) g_target = nullptr;
  }
  JNIEnv* env = vm_ ? EnvOf(vm_) : nullptr;
  if (!env) return;
  if (hostClass_) env->DeleteGlobalRef(hostClass_);
  if (loader_) env->DeleteGlobalRef(loader_);
}

// Returns a local reference the caller deletes, or null with the reason in why. Success is cached
// in hostClass_ but failure is not, so a class that appears later is found by a later call.
jclass JniHostBridge::LookUpHostClass(JNIEnv* env, std::string& why) {
  if (hostClass_) return static_cast<jclass>(env->NewLocalRef(hostClass_));
  jclass local = nullptr;
  // The kept loader matters because FindClass, on a thread attached from native code, searches the
  // system loader and may miss the app's classes.
  if (loader_) {
    jclass loaderClass = env->FindClass("java/lang/ClassLoader");
    jmethodID loadClass =
        loaderClass ? env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;") : nullptr;
    if (loadClass) {
      jstring name = NewJavaString(env, Dotted(className_));
      local = static_cast<jclass>(env->CallObjectMethod(loader_, loadClass, name));
      env->DeleteLocalRef(name);
    }
    if (loaderClass) env->DeleteLocalRef(loaderClass);
    // The exception is left pending on purpose: TakeException below reads the reason from it.
    if (env->ExceptionCheck()) local = nullptr;
  } else {
    local = env->FindClass(className_.c_str());
  }
  if (!local) {
    why = TakeException(env);
    return nullptr;
  }
  hostClass_ = static_cast<jclass>(env->NewGlobalRef(local));
  return local;
}

std::shared_ptr<HostClass> JniHostBridge::FindHostClass() {
  JNIEnv* env = vm_ ? EnvOf(vm_) : nullptr;
  if (!env) return nullptr;
  std::string why;
  jclass local = LookUpHostClass(env, why);
  if (!local) {
    if (log_) log_->Error("Host bridge: Java class " + className_ + " not found: " + why);
    return nullptr;
  }
  // Registered once per bridge. A failure leaves the flag unset, so the next call tries again, and
  // the class is still returned because calls to the host work without callbacks.
  if (!nativesRegistered_) {
    JNINativeMethod native{const_cast<char*>(kNativeName), const_cast<char*>(kNativeSignature),
                           reinterpret_cast<void*>(&NativeSendMessage)};
    if (env->RegisterNatives(local, &native, 1) == JNI_OK) {
      nativesRegistered_ = true;
    } else {
      std::string failure = TakeException(env);
      if (log_)
        log_->Error("Host bridge: " + className_ + " declares no native " + kNativeName +
                    "; host callbacks cannot reach the game: " + failure);
    }
  }
  auto global = static_cast<jclass>(env->NewGlobalRef(local));
  env->DeleteLocalRef(local);
  return std::make_shared<JniClass>(vm_, global, log_);
}

JavaVM* AcquireJavaVM(const std::string& classPath, Log& log, const std::string& jvmLibrary) {
  using GetCreatedVMs = jint(JNICALL*)(JavaVM**, jsize, jsize*);
  using CreateVM = jint(JNICALL*)(JavaVM**, void**, void*);
  const std::string library = jvmLibrary.empty() ? std::string(BH_JVM_LIBRARY) : jvmLibrary;
  void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (!handle) {
    const char* why = ::dlerror();
    log.Error("Host bridge: cannot load the Java VM library " + library + ": " + (why ? why : "unknown error"));
    return nullptr;
  }
  auto getCreated = reinterpret_cast<GetCreatedVMs>(::dlsym(handle, "JNI_GetCreatedJavaVMs"));
  auto create = reinterpret_cast<CreateVM>(::dlsym(handle, "JNI_CreateJavaVM"));
  if (!getCreated || !create) {
    log.Error("Host bridge: " + library + " is not a Java VM library");
    return nullptr;
  }
  JavaVM* vm = nullptr;
  jsize count = 0;
  // A VM already running in the process is reused, and classPath then has no effect on it.
  if (getCreated(&vm, 1, &count) == JNI_OK && count > 0) return vm;
  std::string option = "-Djava.class.path=" + classPath;
  JavaVMOption options[1];
  // Points into option, which must stay alive and unchanged until create returns.
  options[0].optionString = option.data();
  options[0].extraInfo = nullptr;
  JavaVMInitArgs init{};
  init.version = JNI_VERSION_1_8;
  init.nOptions = 1;
  init.options = options;
  init.ignoreUnrecognized = JNI_FALSE;
  JNIEnv* env = nullptr;
  // Creating the VM also attaches this thread, so EnvOf finds an environment here at once.
  jint r = create(&vm, reinterpret_cast<void**>(&env), &init);
  if (r != JNI_OK) {
    log.Error("Host bridge: cannot start a Java VM (" + std::to_string(r) + ")");
    return nullptr;
  }
  return vm;
}

}  // namespace bh
