/*
 * Decides whether an ad may be shown, from records that a web service gives for each open id. Init
 * requests a record for the ids in lastTime; each reply is parsed and stored in openIdDic, where
 * IsShowAd and IsShowAutoAd look it up. While an id has no record, because none has arrived or the
 * request failed, its ads are allowed. The requests run as routines of AdsMgr, so a manager must
 * be in place before Init.
 */
#include "ads/OAControl.h"

#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "ads/AdsJson.h"
#include "ads/AdsMgr.h"
#include "platform/engine/Engine.h"
#include "platform/services/SettingsService.h"

namespace bh {

namespace {

void Info(const std::string& text) {
  if (Engine::HasCurrent()) GameLog().Info(text);
}
void Error(const std::string& text) {
  if (Engine::HasCurrent()) GameLog().Error(text);
}

// One member of "data" as a number of the wanted kind; throws with a readable
// message when it is missing or is not a number.
template <class T>
T Member(const nlohmann::json& data, const char* name) {
  auto it = data.find(name);
  if (it == data.end()) throw std::runtime_error(std::string("member \"") + name + "\" is missing");
  // Going through the text form lets 1, 1.0 and the string "1" all read as the int32 1, while 1.5
  // or true gives no value and throws below.
  std::optional<std::string> text = adsjson::TextForm(*it);
  std::optional<T> v;
  if (text) {
    if constexpr (std::is_same_v<T, float>)
      v = adsjson::ParseFloat32(*text);
    else
      v = adsjson::ParseInt32(*text);
  }
  if (!v)
    throw std::runtime_error(std::string("member \"") + name + "\" is not a number: " + adsjson::ValueExcerpt(*it));
  return *v;
}

}  // namespace

std::unique_ptr<OAControl> OAControl::Instance;

OAControl& OAControl::ins() {
  // After a Reset the next call builds a fresh instance, so a reference must not be kept across
  // one.
  if (!Instance) Instance = std::make_unique<OAControl>();
  return *Instance;
}

void OAControl::Reset() { Instance.reset(); }

// Init walks the keys of lastTime, so this entry is what gets the automatic interstitial's record
// requested. It also makes that id's first interval count from construction.
OAControl::OAControl() { lastTime[AutoInsertOpenId] = now(); }

void OAControl::Init() {
  if (isInit) {
    Info("不要重复初始化!!");
    return;
  }
  // Set before the requests go out and not cleared when one fails, so a later Init does not ask
  // again.
  isInit = true;
  // Copy the ids: a handler that fails at once must not disturb the walk.
  std::vector<std::string> ids;
  for (auto& [id, time] : lastTime) ids.push_back(id);
  for (auto& id : ids) InitOpenId(id);
}

void OAControl::InitOpenId(const std::string& openId) {
  if (!openIdDic) openIdDic.emplace();
  requestAdOpen(
      openId,
      [openId](const std::string& reply) {
        // The instance may have been reset while the request waited.
        if (!Instance) return;
        std::optional<OpenIdDescItem> item = ParseOpenIdStr(reply);
        if (!item) return;
        if (!Instance->openIdDic) Instance->openIdDic.emplace();
        // A record is kept for the whole run once it has arrived.
        Instance->openIdDic->emplace(openId, *item);
      },
      [](const std::string& error) { Error(error); });
}

void OAControl::requestAdOpen(const std::string& OpenId, TextAction OnSucces, TextAction OnFail) {
  std::string host = SettingsService::Current().Get(setting::kSwitchHost);
  // A missing host or manager is reported through OnFail before this method returns, not later as
  // a web error would be.
  if (host.empty()) {
    if (OnFail) OnFail(std::string("OAControl: no switch service host is set (") + setting::kSwitchHost + ")");
    return;
  }
  AdsMgr* mgr = AdsMgr::ins.get();
  if (!mgr) {
    if (OnFail) OnFail("OAControl: no ad manager to carry the switch request");
    return;
  }
  std::string url = "https://" + host + "/index.php/getNewSwitch?id=" + OpenId;
  mgr->StartRoutine(HttpsTool::Ins().GetRequest(url, std::move(OnSucces), std::move(OnFail)));
}

std::optional<OpenIdDescItem> OAControl::ParseOpenIdStr(const std::string& str) {
  Info(str);
  OpenIdDescItem item;
  bool tooDeep = false;
  nlohmann::json j = adsjson::ParseOutside(str, &tooDeep);
  // What lies deeper reads as absent, so the rules below decide as for a
  // missing member.
  if (tooDeep)
    Error("OAControl: switch reply is nested deeper than " + std::to_string(adsjson::kMaxNesting) +
          " levels; what lies deeper is left out");
  if (j.is_discarded() || !j.is_object()) {
    Error("OAControl: switch reply is not a JSON object");
    return std::nullopt;
  }
  auto data = j.find("data");
  if (data == j.end()) {
    Error("OAControl: switch reply has no \"data\"");
    return std::nullopt;
  }
  // A null "data" is a valid answer: the record keeps its default values and is stored like any
  // other.
  if (data->is_null()) return item;
  if (!data->is_object()) {
    Error("OAControl: switch reply \"data\" is not an object");
    return std::nullopt;
  }
  try {
    // These three members must be present, though a null one keeps its default: at() throws on a
    // missing member, and the whole reply is then refused.
    if (!data->at("id").is_null()) item.id = Member<int32_t>(*data, "id");
    if (!data->at("is_free").is_null()) item.is_free = Member<int32_t>(*data, "is_free");
    if (!data->at("interval").is_null()) item.interval = Member<float>(*data, "interval");
  } catch (const std::exception& e) {
    Error(std::string("OAControl: switch reply unreadable: ") + e.what());
    return std::nullopt;
  }
  try {
    // Looser than the members above: a missing or unreadable is_in_time is logged and counts as 0,
    // and the rest of the record stands.
    auto inTime = data->find("is_in_time");
    if (inTime == data->end()) throw std::runtime_error("member \"is_in_time\" is missing");
    if (!inTime->is_null()) item.is_in_time = Member<int32_t>(*data, "is_in_time");
  } catch (const std::exception& e) {
    Error(e.what());
    item.is_in_time = 0;
  }
  return item;
}

const OpenIdDescItem* OAControl::GetOpenIdItem(const std::string& openId) const {
  if (!openIdDic) return nullptr;
  auto it = openIdDic->find(openId);
  return it == openIdDic->end() ? nullptr : &it->second;
}

int32_t OAControl::GetSubSeconds(TimePoint startTimer, TimePoint endTimer) {
  // Takes the distance whichever time is later, then drops the fraction: 29.9 seconds count as 29.
  auto d = endTimer > startTimer ? endTimer - startTimer : startTimer - endTimer;
  auto s = std::chrono::duration_cast<std::chrono::seconds>(d).count();
  if (s > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(s);
}

bool OAControl::IsShowAd(const std::string& openId) {
  TimePoint t = now();
  const OpenIdDescItem* r = GetOpenIdItem(openId);
  if (!r) {
    lastTime[openId] = t;
    return true;
  }
  auto last = lastTime.find(openId);
  int32_t s = last == lastTime.end() ? std::numeric_limits<int32_t>::max() : GetSubSeconds(last->second, t);
  if (r->is_free == 1) {
    Info("QG,广告openId:" + openId + " is_free:关闭");
    return false;
  }
  if (r->is_in_time == 1) {
    Info("QG,广告openId:" + openId + " is_in_time:关闭");
    return false;
  }
  // With interval 30, a request 29.9 seconds after the last ad has s at 29 and is refused; at 30
  // seconds it is allowed. Refusals leave lastTime alone, so asking too early does not lengthen
  // the wait.
  if (r->interval > static_cast<float>(s)) {
    Info("QG,广告openId:" + openId + " interval:冷却中");
    return false;
  }
  lastTime[openId] = t;
  return true;
}

// Timing is left to the caller: unlike IsShowAd, this looks at neither lastTime nor is_in_time.
bool OAControl::IsShowAutoAd(const std::string& openId, bool& isRefresh, float& refreshMaxTime) {
  const OpenIdDescItem* r = GetOpenIdItem(openId);
  // Without a record the caller's period and refresh flag stay as they are.
  if (!r) return true;
  refreshMaxTime = r->interval;
  Info("自动插屏,时间间隔：" + adsjson::FloatText(refreshMaxTime));
  // A period that is not above 0 (0, negative or NaN) would fire the
  // automatic interstitial every frame; it counts as none given. Any period
  // above 0, half a second included, is the publisher's to choose.
  if (!(refreshMaxTime > 0)) refreshMaxTime = 50;
  if (r->is_free == 1) {
    Info("QG,广告openId:" + openId + " is_free:关闭");
    isRefresh = false;
    return false;
  }
  return true;
}

}  // namespace bh
