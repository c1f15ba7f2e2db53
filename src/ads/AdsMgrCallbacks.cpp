// The host's answers: ad and payment callbacks arriving as messages to
// "SDKManager", and the analytics report sent the other way.
#include <unordered_map>

#include "ads/AdsJson.h"
#include "ads/AdsMgr.h"
#include "ads/CallBackJson.h"
#include "ads/payCallBackInfo.h"

namespace bh {

// The argument reaches the handler unparsed, so each handler decodes its own payload. An unknown
// method touches nothing and gives false.
bool AdsMgr::ReceiveMessage(const std::string& method, const std::string& arg) {
  using Handler = void (AdsMgr::*)(const std::string&);
  // Built once, on the first message. The names are the exact, case-sensitive strings the host
  // sends, so renaming a method here must not change its key.
  static const std::unordered_map<std::string, Handler> handlers = {
      {"onAdReady", &AdsMgr::onAdReady},   {"onAdShow", &AdsMgr::onAdShow},   {"onAdClose", &AdsMgr::onAdClose},
      {"onAdFailed", &AdsMgr::onAdFailed}, {"onAdClick", &AdsMgr::onAdClick}, {"onAdComplete", &AdsMgr::onAdComplete},
      {"paySuccess", &AdsMgr::paySuccess}, {"payFailed", &AdsMgr::payFailed}, {"payCancel", &AdsMgr::payCancel},
  };
  auto it = handlers.find(method);
  if (it == handlers.end()) return false;
  (this->*(it->second))(arg);
  return true;
}

// Logs the payload, decodes it, turns param into the map key and runs the action stored there. A
// payload that does not decode, or a param that is not a number, is logged as an error and runs
// nothing.
void AdsMgr::RunWaiting(const char* prefix, std::map<int32_t, Action>& map, const std::string& payload, bool failed,
                        bool clearAfterRun) {
  GameLog().Info(prefix + payload);
  std::optional<CallBackJson> cb = CallBackJson::FromJson(payload);
  if (!cb) {
    GameLog().Error("KV :callback payload is not a JSON object");
    return;
  }
  // Comes before the key lookup, so the player gets the message for a failed reward video (param
  // "101") even when no action waits for it.
  if (failed && cb->param && *cb->param == std::to_string(m_RewardVideoAdParam)) ShowToast("No advertising");
  std::optional<int32_t> key = cb->param ? adsjson::ParseInt32(*cb->param) : std::nullopt;
  if (!key) {
    GameLog().Error("KV :callback param is not an ad id: " + cb->param.value_or(""));
    return;
  }
  auto it = map.find(*key);
  // Covers both an id that was never registered and one whose action was already used up, so a
  // repeated close message does nothing.
  if (it == map.end() || !it->second) return;
  if (clearAfterRun) {
    // Leave the entry absent before running, so an action that registers a
    // new one under the same id (a chained ad) keeps it.
    Action action = std::exchange(it->second, nullptr);
    action();
  } else {
    // Runs a copy because the action may replace its own map entry, which would otherwise destroy
    // the function while it is executing.
    Action action = it->second;
    action();
  }
}

void AdsMgr::onAdReady(const std::string& param) {
  GameLog().Info(param);
  CallBackJson::FromJson(param);
}

void AdsMgr::onAdShow(const std::string& param) { RunWaiting("KVvorta_onAdShow:", onAdShowDic, param, false, false); }

void AdsMgr::onAdClose(const std::string& param) { RunWaiting("KVvorta_onAdClose:", onAdCloseDic, param, false, true); }

void AdsMgr::onAdFailed(const std::string& param) {
  RunWaiting("KVvorta_onAdFailed:", onAdFailedDic, param, true, false);
}

void AdsMgr::onAdClick(const std::string& param) { GameLog().Info("KVvorta_onAdClick:" + param); }

// Follows the same path as RunWaiting but with extra tracing, and keeps the action in the map
// after it has run.
void AdsMgr::onAdComplete(const std::string& param) {
  GameLog().Info("KVvorta_onAdComplete:" + param);
  std::optional<CallBackJson> cb = CallBackJson::FromJson(param);
  if (!cb) {
    GameLog().Error("KV :callback payload is not a JSON object");
    return;
  }
  GameLog().Info("KV :" + cb->type.value_or(""));
  GameLog().Info("KV :" + cb->param.value_or(""));
  GameLog().Info("KV :" + cb->msg.value_or(""));
  std::optional<int32_t> key = cb->param ? adsjson::ParseInt32(*cb->param) : std::nullopt;
  if (!key) {
    GameLog().Error("KV :callback param is not an ad id: " + cb->param.value_or(""));
    return;
  }
  GameLog().Error("===>>>" + std::to_string(*key));
  auto it = onAdCompleteDic.find(*key);
  if (it == onAdCompleteDic.end()) return;
  // The numbered traces show how far a completion got: 1 means the id has an entry, 2 that its
  // action is not empty, 3 that the action returned.
  GameLog().Error("===>>>1");
  // A copy, so the action can safely register a new one under the same id while it runs.
  Action action = it->second;
  if (!action) return;
  GameLog().Error("===>>>2");
  action();
  GameLog().Error("===>>>3");
}

// Decodes the payload only to log param and msg; no action map is consulted, so the outcome of a
// payment changes no state here.
void AdsMgr::PayCallback(const char* prefix, const std::string& payload) {
  GameLog().Info(prefix + payload);
  std::optional<payCallBackInfo> info = payCallBackInfo::FromJson(payload);
  if (!info) {
    GameLog().Error("KV :payment payload is not a JSON object");
    return;
  }
  GameLog().Info("KV :" + info->param.value_or(""));
  GameLog().Info("KV :" + info->msg.value_or(""));
}

void AdsMgr::paySuccess(const std::string& param) { PayCallback("KV_LOG_paySuccess : ", param); }
void AdsMgr::payFailed(const std::string& param) { PayCallback("KV_LOG_payFailed : ", param); }
void AdsMgr::payCancel(const std::string& param) { PayCallback("KV_LOG_payCancel : ", param); }

// Translates the kind into the host's event id through tdDataItems and sends it with desc. The
// first matching row wins, and a kind without a row sends nothing.
void AdsMgr::ReportTalkingDataEvent(TDDataType type, const std::string& desc) {
  for (const TDDataItem& row : tdDataItems) {
    if (row.type != type) continue;
    CallHost("tdEvent", {row.evtId, desc});
    return;
  }
}

void AdsMgr::ReportTalkingDataEvent(TDDataType type) { ReportTalkingDataEvent(type, "1:1"); }

}  // namespace bh
