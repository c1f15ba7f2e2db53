// The JNI host bridge against a real JVM running the Java test activity.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "AdsTestSupport.h"
#include "app/Backends.h"
#include "platform/backends/jni/JniHostBridge.h"
#include "support/Process.h"

#ifdef BH_SANITIZED
// The JVM handles its own SIGSEGV (safepoints, null checks); let it.
extern "C" const char* __asan_default_options() { return "handle_segv=0:allow_user_segv_handler=1:detect_leaks=0"; }
#endif
#ifdef BH_THREAD_SANITIZED
extern "C" const char* __tsan_default_options() { return "handle_segv=0:allow_user_segv_handler=1"; }
#endif

namespace bh {
namespace {

using Strings = std::vector<std::string>;
constexpr const char* kBridgeClass = "com.blockhaven.test.GameBridge";

// One JVM for the whole process: JNI_CreateJavaVM works once per process.
JavaVM* TestVM(std::string* whyNot) {
  // The flag is kept apart from vm so that a failed start is not repeated: later callers get null
  // and the stored reason, and skip.
  static JavaVM* vm = nullptr;
  static std::string failure;
  static bool tried = false;
  if (!tried) {
    tried = true;
    Log log;
    vm = AcquireJavaVM(BH_JNI_TEST_JAR, log);
    if (!vm) failure = log.lines().empty() ? "JNI_CreateJavaVM failed" : log.lines().back().text;
  }
  *whyNot = failure;
  return vm;
}

// GetEnv attaches nothing: on a thread the JVM does not know, env stays null. The helpers built on
// this belong on the test's own thread, not on a worker.
JNIEnv* Env(JavaVM* vm) {
  JNIEnv* env = nullptr;
  vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
  return env;
}

// Only "()V" or a signature with one int fits, because the variadic call cannot check arg against
// sig. A failed ASSERT returns from this helper only; the calling test carries on.
void CallStatic(JavaVM* vm, const char* name, const char* sig, jint arg = 0) {
  JNIEnv* env = Env(vm);
  jclass cls = env->FindClass("com/blockhaven/test/TestActivity");
  ASSERT_NE(cls, nullptr);
  jmethodID m = env->GetStaticMethodID(cls, name, sig);
  ASSERT_NE(m, nullptr);
  if (std::string(sig) == "()V")
    env->CallStaticVoidMethod(cls, m);
  else
    env->CallStaticVoidMethod(cls, m, arg);
  ASSERT_FALSE(env->ExceptionCheck());
  env->DeleteLocalRef(cls);
}

// Takes the calls the Java side has recorded, in order. The tests count on each take emptying the
// record: the one after the twenty ad requests expects none of the calls Make() caused.
Strings TakeJavaCalls(JavaVM* vm) {
  JNIEnv* env = Env(vm);
  jclass cls = env->FindClass("com/blockhaven/test/TestActivity");
  jmethodID m = env->GetStaticMethodID(cls, "takeCalls", "()[Ljava/lang/String;");
  auto arr = static_cast<jobjectArray>(env->CallStaticObjectMethod(cls, m));
  Strings out;
  for (jsize i = 0; i < env->GetArrayLength(arr); ++i) {
    auto s = static_cast<jstring>(env->GetObjectArrayElement(arr, i));
    out.push_back(FromJavaString(env, s));
    // The test thread never returns into Java, so nothing frees its local references. JNI promises
    // room for only 16, and the twenty ad calls alone would pass that.
    env->DeleteLocalRef(s);
  }
  env->DeleteLocalRef(arr);
  env->DeleteLocalRef(cls);
  return out;
}

// Picks the request id the Java side answers with a failure: with 17, that request comes back as
// onAdFailed with param 17.
void SetFailId(JavaVM* vm, int id) {
  JNIEnv* env = Env(vm);
  jclass cls = env->FindClass("com/blockhaven/test/TestActivity");
  env->SetStaticIntField(cls, env->GetStaticFieldID(cls, "failId", "I"), id);
  env->DeleteLocalRef(cls);
}

class JniTest : public ::testing::Test, public test::AdsFixture {
 protected:
  void SetUp() override {
    std::string why;
    vm = TestVM(&why);
    if (!vm) GTEST_SKIP() << "no Java VM on this machine: " << why;
    // The activity has to be there before a test calls Make(): after "uninstall" the manager comes
    // up without a host.
    CallStatic(vm, "install", "()V");
    bridge = std::make_shared<JniHostBridge>(vm, kBridgeClass, &engine.log);
    InstallHostBridge(engine, bridge);
  }
  // Host answers come from Java threads; frames hand them to the game.
  bool Pump(const std::function<bool()>& pred) {
    // Ten seconds of real time, not game time: the Java threads run by the wall clock, while each
    // step moves the game on by 0.02 s however long it took.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      if (pred()) return true;
      engine.Step(0.02f);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Asked once more, as the last step may have brought the answer just as time ran out.
    return pred();
  }
  JavaVM* vm = nullptr;
  std::shared_ptr<JniHostBridge> bridge;
};

TEST_F(JniTest, EveryHostMethodArrivesWithItsArguments) {
  platform().android = true;
  auto& m = Make();
  EXPECT_TRUE(bridge->nativesRegistered());
  EXPECT_FALSE(m.isEditor);
  // The emoji lies outside the 16-bit range: Java holds it as two surrogates, and JNI's modified
  // UTF-8 has six bytes where real UTF-8 has four. Equality here shows a proper conversion.
  EXPECT_EQ(m.channel, "渠道🎮-test");
  EXPECT_EQ(TakeJavaCalls(vm), (Strings{"getChannel()", "initInterstitialAd(e7d31f09a5c8b4,,16,-1)"}));

  SetFailId(vm, 5);  // no answers wanted here; an id no request below uses is failed instead
  // The list below follows the numbers of AdsType from 1 to 20, so renumbering the enum breaks it.
  // Each call carries the id 5 except the ninth, the splash ad, which takes no argument.
  for (int t = 1; t <= 20; ++t) m.RequestAds(static_cast<AdsType>(t), 5);
  Strings adCalls = TakeJavaCalls(vm);
  EXPECT_EQ(adCalls, (Strings{"showBanner(5)",
                              "closeBanner(5)",
                              "showNativeBanner(5)",
                              "closeNativeBanner(5)",
                              "showInterstitialAd(5)",
                              "showRewardVideo(5)",
                              "showFullVideo(5)",
                              "showNativeInterstitialAd(5)",
                              "showSplashAd()",
                              "showMultipleNativeInterstitialAd(5)",
                              "showNativePatch(5)",
                              "closeNativePatch(5)",
                              "showWaterFallBannerAd(5)",
                              "closeWaterFallBannerAd(5)",
                              "showWaterFallInterstitialAd(5)",
                              "showWaterFallRewardAd(5)",
                              "showWaterFallPatchAd(5)",
                              "closeWaterFallPatchAd(5)",
                              "showWaterFallFloatIconAd(5)",
                              "closeWaterFallFloatIconAd(5)"}));

  // A call with a result needs no frame to pass: the host's text is the return value.
  EXPECT_EQ(m.getWaterFallSetting(3, 4), "{\"order\":[3,4]}");
  m.InitializeAds("initNativeAds", std::vector<std::string>{"a1", "广告2"}, "open", 7, 8);
  m.ShowToast("提示 ok");
  m.ShowPay("Gem", "100 gems", 600, 7);
  m.RealName();
  m.Jump(2);
  m.ShowPrivacyDialog(1);
  m.Quit();
  m.tdDataItems = {{TDDataType{3}, "evt_3"}};
  m.ReportTalkingDataEvent(TDDataType{3});
  EXPECT_EQ(TakeJavaCalls(vm), (Strings{"getWaterFallSetting(3,4)", "initNativeAds([a1|广告2],open,7,8)",
                                        "showToast(提示 ok)", "pay(Gem,100 gems,600,7)", "verified()", "jump(2)",
                                        "showPrivacyDialog(1)", "onQuitGame()", "tdEvent(evt_3,1:1)"}));
  EXPECT_TRUE(Pump([&] { return engine.log.Contains("KV :支付成功"); }));
  // The bridge starts its complaints with this prefix, for a missing method or a Java exception
  // for example, so none of the calls above failed unnoticed.
  for (auto& l : engine.log.lines()) EXPECT_EQ(l.text.find("Host bridge:"), std::string::npos) << l.text;
}

TEST_F(JniTest, CallbacksFromHostThreadsRunTheWaitingActions) {
  auto& m = Make();
  TakeJavaCalls(vm);
  int closed = 0, failed = 0, rewarded = 0;
  m.RequestInterstitialAd([&] { ++closed; });
  EXPECT_EQ(closed, 0);  // the answer is queued, not run inside the host call
  ASSERT_TRUE(Pump([&] { return closed == 1; }));

  SetFailId(vm, 17);
  // A failed ad still runs the waiting action, so the game does not hang on an ad that never
  // showed.
  m.RequestNativeInterstitialAd2([&] { ++failed; });
  ASSERT_TRUE(Pump([&] { return failed == 1; }));
  EXPECT_TRUE(
      engine.log.Contains("KVvorta_onAdFailed:{\"type\":\"interstitial\",\"param\":\"17\",\"msg\":\"no fill\"}"));

  m.RequestRewardVideoAd([&] { ++rewarded; });
  EXPECT_FALSE(m.isRequestAble);
  ASSERT_TRUE(Pump([&] { return rewarded == 1; }));
  EXPECT_TRUE(m.isRequestAble);
  // Ten more frames give a repeated answer time to show up as a count of two.
  engine.RunFor(0.2, 0.02f);
  EXPECT_EQ(std::make_tuple(closed, failed, rewarded), std::make_tuple(1, 1, 1));
}

TEST_F(JniTest, MessagesFromManyHostThreadsAllArrive) {
  Make();
  CallStatic(vm, "burst", "(I)V", 64);
  ASSERT_TRUE(Pump([&] {
    int n = 0;
    // rfind with position 0 matches only at the start of the line. With fewer than 64 such lines
    // the predicate stays false until Pump's time is over.
    for (auto& l : engine.log.lines()) n += l.text.rfind("KVvorta_onAdClick:click ", 0) == 0;
    return n == 64;
  }));
}

TEST_F(JniTest, MissingMethodsAndHostExceptionsAreLogged) {
  auto& m = Make();
  m.ao->Call("noSuchMethod", {1, "x"});
  EXPECT_TRUE(engine.log.ContainsError("Host bridge: the host has no method noSuchMethod(ILjava/lang/String;)V"));
  // The method exists, but not with an int parameter. The signature is built from the arguments,
  // so this lookup fails too, and a failed text call gives an empty string.
  EXPECT_EQ(m.ao->CallText("getChannel", {1}), "");
  // A pending Java exception makes most further JNI calls illegal. The bridge has to clear it as
  // well as log it, which the jump(4) below puts to the test.
  m.Jump(-1);
  EXPECT_TRUE(engine.log.ContainsError(
      "Host bridge: jump failed in the host: java.lang.IllegalArgumentException: bad kind -1"));
  TakeJavaCalls(vm);
  m.Jump(4);  // the bridge still works afterwards
  EXPECT_EQ(TakeJavaCalls(vm), Strings{"jump(4)"});
}

TEST_F(JniTest, NoActivityOrNoClassLeavesTheManagerWithoutAHost) {
  // The bridge from SetUp stays installed; only the activity is gone when Make() asks for it.
  CallStatic(vm, "uninstall", "()V");
  auto& m = Make();
  EXPECT_TRUE(m.isEditor);
  int ran = 0;
  m.RequestInterstitialAd([&] { ++ran; });
  // With no host to answer, the action runs inside the request itself, with no frame in between.
  EXPECT_EQ(ran, 1);

  auto missing = std::make_shared<JniHostBridge>(vm, "com/blockhaven/test/NoSuchBridge", &engine.log);
  EXPECT_EQ(missing->FindHostClass(), nullptr);
  bool logged = false;
  for (auto& l : engine.log.lines())
    logged |= l.text.rfind("Host bridge: Java class com/blockhaven/test/NoSuchBridge not found", 0) == 0;
  EXPECT_TRUE(logged);
}

TEST_F(JniTest, FactoryUsesTheRunningVmAndTheClassSetting) {
  Settings s;
  s.Set(setting::kHostJavaClass, kBridgeClass);
  // No VM is passed in: the factory has to find the one TestVM started, since the process cannot
  // create a second.
  auto made = CreateHostBridge("jni", s, engine.log);
  EXPECT_STREQ(made->BackendName(), "jni");
  auto cls = made->FindHostClass();
  ASSERT_NE(cls, nullptr);
  auto activity = cls->CurrentActivity();
  ASSERT_NE(activity, nullptr);
  EXPECT_EQ(activity->CallText("getChannel", {}), "渠道🎮-test");
}

// A URLClassLoader over one jar, child of the system loader; a local reference.
jobject JarClassLoader(JNIEnv* env, const std::string& jar) {
  // The same as new URLClassLoader(new URL[]{new File(jar).toURI().toURL()}) in Java. Going
  // through File and URI escapes characters such as spaces in the path. Nothing is checked on the
  // way; the caller looks at the result and at ExceptionCheck.
  jclass fileClass = env->FindClass("java/io/File");
  jobject file = env->NewObject(fileClass, env->GetMethodID(fileClass, "<init>", "(Ljava/lang/String;)V"),
                                NewJavaString(env, jar));
  jobject uri = env->CallObjectMethod(file, env->GetMethodID(fileClass, "toURI", "()Ljava/net/URI;"));
  jclass uriClass = env->FindClass("java/net/URI");
  jobject url = env->CallObjectMethod(uri, env->GetMethodID(uriClass, "toURL", "()Ljava/net/URL;"));
  jclass urlClass = env->FindClass("java/net/URL");
  jobjectArray urls = env->NewObjectArray(1, urlClass, url);
  jclass loaderClass = env->FindClass("java/net/URLClassLoader");
  return env->NewObject(loaderClass, env->GetMethodID(loaderClass, "<init>", "([Ljava/net/URL;)V"), urls);
}

void SetContextClassLoader(JNIEnv* env, jobject loader) {
  jclass threadClass = env->FindClass("java/lang/Thread");
  jobject thread = env->CallStaticObjectMethod(
      threadClass, env->GetStaticMethodID(threadClass, "currentThread", "()Ljava/lang/Thread;"));
  env->CallVoidMethod(thread, env->GetMethodID(threadClass, "setContextClassLoader", "(Ljava/lang/ClassLoader;)V"),
                      loader);
}

// What a phone does to a thread the game attaches itself: FindClass there
// sees only the system class loader. The bridge finds the host class through
// what it captured when it started, from any thread.
TEST(JniClassLoader, TheHostClassIsFoundThroughTheLoaderCapturedAtStart) {
  std::string why;
  JavaVM* vm = TestVM(&why);
  if (!vm) GTEST_SKIP() << "no Java VM on this machine: " << why;
  JNIEnv* env = Env(vm);
  constexpr const char* kHidden = "com.blockhaven.hidden.HiddenBridge";
  jobject loader = JarClassLoader(env, BH_JNI_HIDDEN_JAR);
  ASSERT_NE(loader, nullptr);
  ASSERT_FALSE(env->ExceptionCheck());
  EXPECT_EQ(env->FindClass("com/blockhaven/hidden/HiddenBridge"), nullptr) << "not visible to FindClass";
  // The failed lookup left a Java error pending, which must go before the next JNI call.
  env->ExceptionClear();

  // Looked up on a thread of the game's own, attached to the JVM natively.
  auto lookUpElsewhere = [vm](JniHostBridge& bridge) {
    std::string channel = "(no class)";
    bool registered = false;
    std::thread worker([&] {
      if (auto cls = bridge.FindHostClass()) {
        auto activity = cls->CurrentActivity();
        channel = activity ? activity->CallText("getChannel", {}) : "(no activity)";
      }
      registered = bridge.nativesRegistered();
      // A natively attached thread must detach before it ends. The block above has already ended
      // the class and activity objects by then.
      vm->DetachCurrentThread();
    });
    worker.join();
    return std::make_pair(channel, registered);
  };

  Log log;
  {
    // The loader handed over at start (as the activity's is on a phone).
    JniHostBridge given(vm, kHidden, &log, loader);
    EXPECT_EQ(lookUpElsewhere(given), std::make_pair(std::string("渠道🎮-test"), true));
  }
  {
    // The starting thread's context loader, captured at start.
    SetContextClassLoader(env, loader);
    JniHostBridge captured(vm, kHidden, &log);
    // Taken away before the lookup, so a hit can only come from what the constructor captured. It
    // also leaves nothing for the third bridge to capture.
    SetContextClassLoader(env, nullptr);
    EXPECT_EQ(lookUpElsewhere(captured).first, "渠道🎮-test");
  }
  // The message is built only on failure, so front() is not called on an empty log.
  EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;
  {
    // A bridge started where nothing sees the class cannot find it later.
    JniHostBridge blind(vm, kHidden, &log);
    EXPECT_EQ(lookUpElsewhere(blind).first, "(no class)");
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(
        log.lines().back().text.rfind("Host bridge: Java class com/blockhaven/hidden/HiddenBridge not found: ", 0), 0u)
        << log.lines().back().text;
  }
  env->DeleteLocalRef(loader);
}

#if BH_WITH_GAME
// The JVM is a library the game loads when the JNI host is chosen, not one
// it needs to start at all.
TEST(JniClassLoader, TheGameDoesNotLinkTheJvm) {
  const std::string game = std::string(BH_BINARY_DIR) + "/src/app/blockhaven";
  test::ProcessResult deps = test::RunProcess({"ldd", game});
  // Checked first, because a failed ldd prints no libjvm either and would let the test pass.
  ASSERT_EQ(deps.status, 0) << deps.err;
  EXPECT_EQ(deps.out.find("libjvm"), std::string::npos) << deps.out;
}
#endif

TEST(JavaStrings, RoundTripEveryPlane) {
  std::string why;
  JavaVM* vm = TestVM(&why);
  if (!vm) GTEST_SKIP() << "no Java VM on this machine: " << why;
  JNIEnv* env = Env(vm);
  // Characters of one, three and four bytes, plus the empty string. The length 10 (3 + 1 + 6)
  // keeps the part after the NUL, where a plain literal would stop at three.
  for (const std::string& s : {std::string(""), std::string("plain"), std::string("初始化广告"), std::string("🎮 x 𝄞"),
                               std::string("nul\0inside", 10)}) {
    jstring j = NewJavaString(env, s);
    EXPECT_EQ(FromJavaString(env, j), s);
    env->DeleteLocalRef(j);
  }
  // The literal is split because \xff would otherwise swallow the b as another hex digit. The one
  // bad byte becomes the three of U+FFFD, so 3 bytes go in and 5 come out.
  jstring bad = NewJavaString(env,
                              "a\xff"
                              "b");
  EXPECT_EQ(FromJavaString(env, bad),
            "a\xEF\xBF\xBD"
            "b");  // invalid bytes become U+FFFD
  env->DeleteLocalRef(bad);
}

}  // namespace
}  // namespace bh
