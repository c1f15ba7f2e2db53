/*
 * Carries ad requests and publisher calls from the game to the host's activity, and keeps the
 * caller's action under the ad id until an answer comes. Awake settles which manager stays in ins,
 * and Start looks up the host, so requests reach an activity only after that. Two flags shape the
 * requests: isDemoAPK cuts the host out, and isEditor, set when no activity is found, runs waiting
 * actions at once. Update drives the quit key and the automatic interstitial, whose period and
 * permission come from OAControl.
 */
#include "ads/AdsMgr.h"

#include "ads/OAControl.h"
#include "platform/services/SettingsService.h"

namespace bh {

Ref<AdsMgr> AdsMgr::ins;

namespace {
const char* TrueFalse(bool v) { return v ? "True" : "False"; }
}  // namespace

// ---- lifecycle ----------------------------------------------------------------

void AdsMgr::Awake() {
  isReadPanel = true;
  if (ins && ins.get() != this) {
    // A later scene's copy: the first manager keeps its state and name.
    gameObject().engine().DestroyImmediate(gameObject());
    // The object is destroyed by now, so nothing more may touch it, and ins must stay with the
    // first manager.
    return;
  }
  ins = this;
  gameObject().name = kObjectName;
  gameObject().engine().DontDestroyOnLoad(gameObject());
}

void AdsMgr::Start() {
  // Init starts its web requests as routines of the manager in ins, which Awake has set by now. It
  // runs in a demo too, ahead of the early return.
  OAControl::ins().Init();
  if (isDemoAPK) return;
  // isEditor starts out true, so it is cleared first; Initialization sets it again when it finds
  // no activity, and InitAds then reads the result. The order of these three steps matters.
  isEditor = false;
  Initialization();
  InitAds();
}

void AdsMgr::Update() {
  if (isDemoAPK) return;
  if (isUpdateToQuit && GameInput().GetKeyDown(KeyCode::Escape)) Quit();
  if (isAutoInsert) ShowAutoOpenIdInsert();
}

// ---- host calls -----------------------------------------------------------------

void AdsMgr::CallHost(const std::string& method, const HostArgs& args) {
  if (ao) ao->Call(method, args);
}

std::string AdsMgr::CallHostText(const std::string& method, const HostArgs& args) {
  return ao ? ao->CallText(method, args) : "";
}

std::shared_ptr<HostObject> AdsMgr::FreshActivity() {
  auto* bridge = gameObject().engine().GetService<HostBridge>();
  auto cls = bridge ? bridge->FindHostClass() : nullptr;
  return cls ? cls->CurrentActivity() : nullptr;
}

// ---- ad requests ------------------------------------------------------------------

void AdsMgr::RequestAds(AdsType Type, int32_t param) {
  if (isDemoAPK) return;
  GameLog().Error("OnAdRequest------Type: " + AdsTypeName(Type) + " Param: " + std::to_string(param));
  if (isEditor || !ao) return;
  const char* method = AdsTypeHostMethod(Type);
  if (!method) return;
  if (Type == AdsType::ShowSplashAd)
    CallHost(method);
  else
    CallHost(method, {param});
}

void AdsMgr::RequestInterstitial(int32_t adId, const char* logText, const Action& onCloseCallBack) {
  if (isDemoAPK) {
    if (onCloseCallBack) onCloseCallBack();
    return;
  }
  GameLog().Info(logText);
  if (isEditor) {
    if (onCloseCallBack) onCloseCallBack();
    return;
  }
  // The ad may end as closed or as failed, and either must release the caller, so the same action
  // waits in both maps. They are filled before the request goes out, so that an answer arriving
  // during the call finds it. A second request for the same id replaces the action still waiting.
  onAdFailedDic[adId] = onCloseCallBack;
  onAdCloseDic[adId] = onCloseCallBack;
  RequestAds(AdsType::ShowInterstitialAd, adId);
}

void AdsMgr::RequestInterstitialAd(const Action& onCloseCallBack) {
  RequestInterstitial(m_InterstitialAdParam, "显示插屏1", onCloseCallBack);
}

void AdsMgr::RequestCountInterstitialAd(int32_t count, const Action& onCloseCallBack) {
  ++Count;
  // Calls short of the count return without running the action. With count 3, the first two calls
  // raise Count to 1 and 2, and the third sets it back to 0 and asks for the ad. All callers share
  // the one Count.
  if (Count < count) return;
  Count = 0;
  RequestInterstitial(m_InterstitialAdParam, "显示插屏1", onCloseCallBack);
}

void AdsMgr::RequestNativeInterstitialAd2(const Action& onCloseCallBack) {
  GameLog().Info("2222222222222222");
  RequestInterstitial(m_InterstitialAdParam2, "显示插屏2", onCloseCallBack);
}

void AdsMgr::RequestNativeInterstitialAd3(const Action& onCloseCallBack) {
  RequestInterstitial(m_InterstitialAdParam3, "显示插屏3", onCloseCallBack);
}

void AdsMgr::RequestRewardVideoAd(const Action& onCompleteCallBack) {
  if (isDemoAPK) {
    if (onCompleteCallBack) onCompleteCallBack();
    return;
  }
  if (!isRequestAble) return;
  isRequestAble = false;
  // The timer reopens the gate after ten seconds even if no completion is ever reported; isRunning
  // keeps a second timer from starting beside it.
  if (!isRunning) StartRoutine(CoolDwon());
  Ref<AdsMgr> self(this);
  Action completion = [self, onCompleteCallBack] {
    // The caller's action comes before the gate reopens, so a reward request made from inside it
    // is dropped unless the timer has already reopened the gate.
    if (onCompleteCallBack) onCompleteCallBack();
    if (self) self->isRequestAble = true;
  };
  GameLog().Info("KV+观看激励视频");
  if (isEditor) {
    completion();
    GameLog().Info("KV+激励视频关闭");
    return;
  }
  onAdCompleteDic[m_RewardVideoAdParam] = completion;
  RequestAds(AdsType::ShowReward, m_RewardVideoAdParam);
}

Routine AdsMgr::CoolDwon() {
  isRunning = true;
  co_await Seconds{10};
  isRequestAble = true;
  isRunning = false;
}

void AdsMgr::RequestWaterFallPatchAd(int32_t param, const Action& onCloseCallBack) {
  GameLog().Info("显示贴片" + std::to_string(param));
  if (isEditor) {
    if (onCloseCallBack) {
      onCloseCallBack();
      GameLog().Info("关闭贴片" + std::to_string(param));
    }
    return;
  }
  onAdCloseDic[param] = onCloseCallBack;
  RequestAds(AdsType::ShowWaterFallPatch, param);
}

void AdsMgr::ClosePatchAd(int32_t param) {
  GameLog().Info("关闭贴片" + std::to_string(param));
  RequestAds(AdsType::CloseWaterFallPatch, param);
}

void AdsMgr::OnUpdateBannerPaused(bool pause, int32_t param) {
  if (isDemoAPK) return;
  GameLog().Info(std::string(TrueFalse(pause)) + "刷新banner" + std::to_string(param));
  // Showing and closing both start the refresh clock again from 0.
  bannerRefreshCurTime1 = 0;
  if (pause) {
    isRefreshBanner1 = false;
    RequestAds(AdsType::CloseBanner, param);
    GameLog().Info("关闭banner" + std::to_string(param));
  } else {
    isRefreshBanner1 = true;
    RequestAds(AdsType::ShowBanner, param);
  }
}

void AdsMgr::ShowBanner(int32_t param) { OnUpdateBannerPaused(false, param); }

void AdsMgr::CloseBanner(int32_t param) { OnUpdateBannerPaused(true, param); }

void AdsMgr::RequreFloatIcon() {
  if (isDemoAPK) return;
  // This shows the banner with m_BannerAdParam1; the icon itself is opened by ShowFloatIcon.
  OnUpdateBannerPaused(false, m_BannerAdParam1);
}

void AdsMgr::ShowFloatIcon() {
  if (isDemoAPK) return;
  GameLog().Info("打开悬浮icon");
  RequestAds(AdsType::ShowWaterFallFloatIconAd, m_FloatIconAdParam);
}

void AdsMgr::CloseFloatIcon() {
  if (isDemoAPK) return;
  GameLog().Info("关闭悬浮icon");
  RequestAds(AdsType::CloseWaterFallFloatIconAd, m_FloatIconAdParam);
}

void AdsMgr::ShowAutoOpenIdInsert() {
  if (!isRefreshInterstitial) return;
  InterstitialAdRefreshCurTime += Time::deltaTime();
  if (InterstitialAdRefreshCurTime < InterstitialAdRefreshMaxTime) return;
  InterstitialAdRefreshCurTime = 0;
  // IsShowAutoAd writes to both fields passed here. A record with interval 30 turns the default 50
  // seconds into 30 for the next round, and one with is_free 1 clears isRefreshInterstitial, which
  // stops this clock at the first test above.
  if (OAControl::ins().IsShowAutoAd(OAControl::AutoInsertOpenId, isRefreshInterstitial, InterstitialAdRefreshMaxTime))
    RequestInterstitialAd();
}

// ---- publisher services -------------------------------------------------------------

void AdsMgr::Initialization() {
  auto* bridge = gameObject().engine().GetService<HostBridge>();
  ac = bridge ? bridge->FindHostClass() : nullptr;
  ao = ac ? ac->CurrentActivity() : nullptr;
  if (!ao) {
    // A desktop without a host: callers are released at once rather than
    // left waiting for answers that will never come.
    isEditor = true;
    GameLog().Info("KV :no host bridge, ads run without a host");
  }
  // Asks through ao, so it must follow the lookup; without an activity the channel is empty.
  channel = GetChannel();
}

void AdsMgr::InitAds() {
  if (isEditor) return;
  InitializeAds("initInterstitialAd", SettingsService::Current().Get(setting::kAdPlacementKey), "",
                m_InterstitialAdParam, -1);
  GameLog().Info("初始化广告");
}

void AdsMgr::InitializeAds(const std::string& Method, const std::string& adId, const std::string& openId, int32_t param,
                           int32_t limit) {
  if (isDemoAPK) return;
  CallHost(Method, {adId, openId, param, limit});
}

void AdsMgr::InitializeAds(const std::string& Method, const std::vector<std::string>& adIds, const std::string& openId,
                           int32_t param, int32_t limit) {
  if (isDemoAPK) return;
  CallHost(Method, {adIds, openId, param, limit});
}

std::string AdsMgr::GetChannel() {
  if (isDemoAPK) return "";
  return CallHostText("getChannel");
}

std::string AdsMgr::getWaterFallSetting(int32_t param1, int32_t param2) {
  if (isDemoAPK) return "";
  return CallHostText("getWaterFallSetting", {param1, param2});
}

void AdsMgr::ShowToast(const std::string& str) {
  if (isDemoAPK) return;
  GameLog().Info("ShowToast" + str);
  if (gameObject().engine().platform().IsAndroid()) CallHost("showToast", {str});
}

void AdsMgr::ShowPay(const std::string& productName, const std::string& productDesc, int32_t amount, int32_t param) {
  if (!gameObject().engine().platform().IsAndroid()) return;
  if (auto activity = FreshActivity()) activity->Call("pay", {productName, productDesc, amount, param});
}

void AdsMgr::RealName() {
  if (!gameObject().engine().platform().IsAndroid()) return;
  if (auto activity = FreshActivity()) activity->Call("verified", {});
}

void AdsMgr::Jump(int32_t type) {
  if (isDemoAPK) return;
  CallHost("jump", {type});
}

void AdsMgr::ShowPrivacyDialog(int32_t type) {
  if (isDemoAPK) return;
  GameLog().Info(std::string(type != 0 ? "展示适龄提示" : "展示隐私协议") + std::to_string(type));
  if (isEditor) return;
  CallHost("showPrivacyDialog", {type});
}

void AdsMgr::Quit() {
  Platform& platform = gameObject().engine().platform();
  if (isDemoAPK) {
    platform.QuitApplication();
    return;
  }
  if (isEditor) GameLog().Error(std::string("onQuitGame===>>>") + TrueFalse(isQuitByPlatform));
  // With isQuitByPlatform set, the host is only told, and the application is not ended from here.
  if (isQuitByPlatform)
    CallHost("onQuitGame");
  else
    platform.QuitApplication();
}

// The action is taken by value because the routine's frame must own it through the wait; a
// reference could dangle by the time it runs.
Routine AdsMgr::CorAction(Action action, float time) {
  co_await Seconds{time};
  if (action) action();
}

// Deletes all stored preferences, not just those of the ads.
void AdsMgr::Clear() { Prefs().DeleteAll(); }

}  // namespace bh
