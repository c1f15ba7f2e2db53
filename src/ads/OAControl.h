// The remote ad switch: fetches a switch record per switch id at start-up and
// answers whether, and how often, ads of that slot may be shown.
//
// Ids without a record yet (the reply has not come, or failed) are not held
// back: IsShowAd answers yes and records the time, IsShowAutoAd answers yes
// and leaves the caller's period alone, GetOpenIdItem answers absent.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "ads/HttpsTool.h"
#include "ads/OpenIdDescItem.h"

namespace bh {

class OAControl {
 public:
  using Clock = std::chrono::system_clock;
  using TimePoint = Clock::time_point;

  static std::unique_ptr<OAControl> Instance;
  // Created on first use, with AutoInsertOpenId registered in lastTime so its
  // record is fetched at Init.
  static OAControl& ins();
  // Forgets the instance (a fresh run; tests).
  static void Reset();

  static inline const std::string AutoInsertOpenId = "18426";
  std::map<std::string, TimePoint> lastTime;
  std::optional<std::map<std::string, OpenIdDescItem>> openIdDic;
  bool isInit = false;
  // The local clock; tests drive their own.
  std::function<TimePoint()> now = [] { return Clock::now(); };

  void Init();
  void InitOpenId(const std::string& openId);
  void requestAdOpen(const std::string& OpenId, TextAction OnSucces, TextAction OnFail);
  // Empty when the reply is not a JSON object with a readable "data".
  static std::optional<OpenIdDescItem> ParseOpenIdStr(const std::string& str);
  const OpenIdDescItem* GetOpenIdItem(const std::string& openId) const;
  static int32_t GetSubSeconds(TimePoint startTimer, TimePoint endTimer);
  bool IsShowAd(const std::string& openId);
  bool IsShowAutoAd(const std::string& openId, bool& isRefresh, float& refreshMaxTime);

  OAControl();
};

}  // namespace bh
