// The ad manager: the one component that talks to the host application. It
// asks the host to show ads and run publisher services, keeps the actions
// that wait for the host's answers, and receives those answers as messages to
// its object, "SDKManager".
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdsType.h"
#include "ads/TDDataItem.h"
#include "platform/engine/Engine.h"
#include "platform/services/HostBridge.h"

namespace bh {

using Action = std::function<void()>;

// Settings and running state sit side by side as public fields. Unless isDemoAPK is set, Start
// overwrites isEditor, ac, ao and channel, so values given to them earlier do not last; the ad ids
// are read anew at each request.
class AdsMgr : public Behaviour {
 public:
  const char* KindName() const override { return "AdsMgr"; }

  // The first manager to awake; Awake removes later copies. OAControl runs its web requests on it,
  // so it must be set before OAControl's Init.
  static Ref<AdsMgr> ins;
  // The object name the host addresses its callbacks to.
  static constexpr const char* kObjectName = "SDKManager";

  // Keeps ad requests from the host: interstitial and reward requests run their actions at once,
  // and Start skips the host lookup.
  bool isDemoAPK = false;
  bool isWin = false;
  bool isReadPanel = true;
  // Lets Update run the automatic interstitial clock, which also needs isRefreshInterstitial.
  bool isAutoInsert = false;
  // Gate for reward videos: shut by a request, reopened by its completion or by CoolDwon after ten
  // seconds.
  bool isRequestAble = true;
  // True while CoolDwon waits, so that only one such timer runs.
  bool isRunning = false;
  // Calls counted since RequestCountInterstitialAd last let an ad through.
  int32_t Count = 0;
  std::shared_ptr<HostClass> ac;
  // The activity found at Start; while it is null, calls through it are dropped.
  std::shared_ptr<HostObject> ao;
  // True until Start clears it, and set again when no activity is found. Actions then run at once
  // instead of waiting for the host.
  bool isEditor = true;
  std::string channel;
  bool isRefreshBanner1 = true;
  float bannerRefreshMaxTime = 15;
  float bannerRefreshCurTime1 = 0;
  // Cleared through OAControl when the record's is_free is 1.
  bool isRefreshInterstitial = true;
  // Seconds between automatic interstitials; OAControl replaces it with the record's interval once
  // a record has arrived.
  float InterstitialAdRefreshMaxTime = 50;
  float InterstitialAdRefreshCurTime = 0;
  bool isUpdateToQuit = true;
  // Chooses in Quit between telling the host and ending the application directly; a demo does the
  // latter either way.
  bool isQuitByPlatform = true;
  bool isNativeBanner = false;
  std::map<int32_t, Action> onAdCompleteDic;
  // For an interstitial this holds the same action as onAdCloseDic, since either outcome releases
  // the caller.
  std::map<int32_t, Action> onAdFailedDic;
  std::map<int32_t, Action> onAdShowDic;
  std::map<int32_t, Action> onAdCloseDic;
  int32_t m_BannerAdParam1 = 1200;
  int32_t m_BannerAdParam2 = 1300;
  // The ids double as map keys, so ads that wait in the same map need different numbers.
  int32_t m_InterstitialAdParam = 16;
  int32_t m_InterstitialAdParam2 = 17;
  int32_t m_InterstitialAdParam3 = 18;
  int32_t m_FullScreenAdParam = 1001;
  int32_t m_PatchAdParam1 = 10001;
  int32_t m_PatchAdParam2 = 10002;
  int32_t m_PatchAdParam3 = 10003;
  int32_t m_PatchAdParam4 = 10004;
  int32_t m_PatchAdParam5 = 10005;
  int32_t m_PatchAdParam6 = 10006;
  int32_t m_PatchAdParam7 = 10007;
  int32_t m_PatchAdParam8 = 10008;
  int32_t m_PatchAdParam9 = 10009;
  int32_t m_PatchAdParam10 = 100010;
  int32_t m_RewardVideoAdParam = 101;
  int32_t m_FloatIconAdParam = 1400;
  std::vector<TDDataItem> tdDataItems;

  // ---- lifecycle ------------------------------------------------------------
  void Awake() override;
  void Start() override;
  void Update() override;
  bool ReceiveMessage(const std::string& method, const std::string& arg) override;

  // ---- ad requests ----------------------------------------------------------
  void RequestAds(AdsType Type, int32_t param);
  void RequestInterstitialAd(const Action& onCloseCallBack = nullptr);
  void RequestCountInterstitialAd(int32_t count, const Action& onCloseCallBack = nullptr);
  void RequestNativeInterstitialAd2(const Action& onCloseCallBack = nullptr);
  void RequestNativeInterstitialAd3(const Action& onCloseCallBack = nullptr);
  // A request made while isRequestAble is false is dropped, and its action does not run.
  void RequestRewardVideoAd(const Action& onCompleteCallBack);
  void RequestWaterFallPatchAd(int32_t param, const Action& onCloseCallBack = nullptr);
  void ClosePatchAd(int32_t param);
  void ShowBanner(int32_t param);
  void CloseBanner(int32_t param);
  void OnUpdateBannerPaused(bool pause, int32_t param);
  void RequreFloatIcon();
  void ShowFloatIcon();
  void CloseFloatIcon();
  void ShowAutoOpenIdInsert();

  // ---- publisher services ---------------------------------------------------
  void Initialization();
  void InitAds();
  void InitializeAds(const std::string& Method, const std::string& adId, const std::string& openId, int32_t param,
                     int32_t limit);
  void InitializeAds(const std::string& Method, const std::vector<std::string>& adIds, const std::string& openId,
                     int32_t param, int32_t limit);
  std::string GetChannel();
  std::string getWaterFallSetting(int32_t param1, int32_t param2);
  void ShowToast(const std::string& str);
  void ShowPay(const std::string& productName, const std::string& productDesc, int32_t amount, int32_t param);
  void RealName();
  void Jump(int32_t type);
  void ShowPrivacyDialog(int32_t type);
  void Quit();
  Routine CorAction(Action action, float time);
  Routine CoolDwon();
  void Clear();

  // ---- host callbacks (messages to "SDKManager") -----------------------------
  void onAdReady(const std::string& param);
  void onAdShow(const std::string& param);
  void onAdClose(const std::string& param);
  void onAdFailed(const std::string& param);
  void onAdClick(const std::string& param);
  void onAdComplete(const std::string& param);
  void paySuccess(const std::string& param);
  void payFailed(const std::string& param);
  void payCancel(const std::string& param);

  // ---- analytics --------------------------------------------------------------
  void ReportTalkingDataEvent(TDDataType type, const std::string& desc);
  void ReportTalkingDataEvent(TDDataType type);

 private:
  void RequestInterstitial(int32_t adId, const char* logText, const Action& onCloseCallBack);
  void CallHost(const std::string& method, const HostArgs& args = {});
  std::string CallHostText(const std::string& method, const HostArgs& args = {});
  // A fresh activity, for the services that must not use the stored one.
  std::shared_ptr<HostObject> FreshActivity();
  void RunWaiting(const char* prefix, std::map<int32_t, Action>& map, const std::string& payload, bool failed,
                  bool clearAfterRun);
  void PayCallback(const char* prefix, const std::string& payload);
};

}  // namespace bh
