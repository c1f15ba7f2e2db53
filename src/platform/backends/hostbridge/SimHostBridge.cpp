/*
 * Imitates an ad host without any Java: a call made on the activity object is logged by Record,
 * and show and pay requests queue their answers with a due time. BeforeDelivery later posts the
 * answers that have come due as ordinary host messages, so the game receives them by the same
 * route as real ones. Class and activity objects hold only weak references to the bridge, which
 * must therefore be owned by a shared_ptr.
 */
#include "platform/backends/hostbridge/SimHostBridge.h"

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

namespace bh {

namespace {

class SimActivity : public HostObject {
 public:
  explicit SimActivity(std::weak_ptr<SimHostBridge> host) : host_(std::move(host)) {}
  void Call(const std::string& method, const HostArgs& args) override {
    // Once the bridge is gone the call is dropped quietly, as the game may hold the activity
    // longer than the bridge lives.
    if (auto h = host_.lock()) h->Record(method, args);
  }
  std::string CallText(const std::string& method, const HostArgs& args) override {
    auto h = host_.lock();
    return h ? h->Answer(method, args) : "";
  }

 private:
  std::weak_ptr<SimHostBridge> host_;
};

class SimClass : public HostClass {
 public:
  explicit SimClass(std::weak_ptr<SimHostBridge> host) : host_(std::move(host)) {}
  std::shared_ptr<HostObject> CurrentActivity() override { return std::make_shared<SimActivity>(host_); }

 private:
  std::weak_ptr<SimHostBridge> host_;
};

// How the simulated host answers each show method: the ad kind it reports and
// the callback that ends the ad.
struct ShowReply {
  const char* type;
  const char* ending;  // nullptr: the ad stays up (banners, icons)
};

const std::map<std::string, ShowReply>& ShowReplies() {
  static const std::map<std::string, ShowReply> replies = {
      {"showInterstitialAd", {"interstitial", "onAdClose"}},
      {"showNativeInterstitialAd", {"interstitial", "onAdClose"}},
      {"showMultipleNativeInterstitialAd", {"interstitial", "onAdClose"}},
      {"showWaterFallInterstitialAd", {"interstitial", "onAdClose"}},
      {"showFullVideo", {"fullVideo", "onAdClose"}},
      {"showSplashAd", {"splash", "onAdClose"}},
      {"showNativePatch", {"patch", "onAdClose"}},
      {"showWaterFallPatchAd", {"patch", "onAdClose"}},
      {"showRewardVideo", {"reward", "onAdComplete"}},
      {"showWaterFallRewardAd", {"reward", "onAdComplete"}},
      {"showBanner", {"banner", nullptr}},
      {"showNativeBanner", {"banner", nullptr}},
      {"showWaterFallBannerAd", {"banner", nullptr}},
      {"showWaterFallFloatIconAd", {"floatIcon", nullptr}},
  };
  return replies;
}

// "showSplashAd" is the one show method called without an ad id, yet the
// callbacks must name one. The splash is reported under the number of its
// request kind (ShowSplashAd, 9), the one number game and host share for it.
constexpr int kSplashAdId = 9;

// Each inner pair starts with a string, so the library builds an object from them; param stays
// text even for a number, as in "param":"9".
std::string Payload(const std::string& type, const std::string& param, const std::string& msg) {
  return nlohmann::json{{"type", type}, {"param", param}, {"msg", msg}}.dump();
}

}  // namespace

SimHostBridge::SimHostBridge(const std::string& failAdIds, double delay) {
  // A negative, oversized or NaN delay fails this test and leaves the default of 0.5 seconds.
  if (delay >= 0 && delay <= 600) replyDelay = static_cast<float>(delay);
  std::stringstream ids(failAdIds);
  std::string id;
  while (std::getline(ids, id, ',')) {
    if (id.find("all") != std::string::npos) failAll = true;
    try {
      size_t used = 0;
      // stoi throws on text without a leading number and on values too large for int; the catch
      // sits inside the loop, so "3,x,7" still gives 3 and 7.
      int v = std::stoi(id, &used);
      failAds.insert(v);
    } catch (const std::exception&) {
      // "all" or a stray comma; nothing to add.
    }
  }
}

std::shared_ptr<HostClass> SimHostBridge::FindHostClass() { return std::make_shared<SimClass>(weak_from_this()); }

void SimHostBridge::Record(const std::string& method, const HostArgs& args) {
  std::string line = method + "(";
  for (size_t i = 0; i < args.size(); ++i) line += (i ? ", " : "") + args[i].Describe();
  line += ")";
  calls.push_back(line);
  if (Engine::HasCurrent()) Engine::Current().log.Info("[sim host] " + line);

  // Methods outside the table, "pay" aside, are logged and get no answer.
  if (auto it = ShowReplies().find(method); it != ShowReplies().end()) {
    std::optional<int> adId;
    if (!args.empty() && args[0].kind == HostArg::Kind::Int)
      adId = args[0].intValue;
    else if (method == "showSplashAd")
      adId = kSplashAdId;
    std::string param = adId ? std::to_string(*adId) : "";
    const ShowReply& r = it->second;
    // A request without a known id can fail only through failAll.
    bool fail = failAll || (adId && failAds.count(*adId));
    if (fail) {
      Reply(replyDelay, "onAdFailed", Payload(r.type, param, "simulated: no fill"));
      return;
    }
    Reply(replyDelay, "onAdShow", Payload(r.type, param, "simulated: shown"));
    // With a delay of 0.5, a show at time 10 reports onAdShow at 10.5 and its ending at 11.
    if (r.ending) Reply(2.0 * replyDelay, r.ending, Payload(r.type, param, "simulated: done"));
  } else if (method == "pay" && args.size() >= 4) {
    Reply(replyDelay, "paySuccess",
          nlohmann::json{{"param", std::to_string(args[3].intValue)}, {"msg", "simulated payment"}}.dump());
  }
}

std::string SimHostBridge::Answer(const std::string& method, const HostArgs& args) {
  // Recorded first, so questions appear in calls like any other method.
  Record(method, args);
  if (method == "getChannel") return "desktop";
  return "";
}

void SimHostBridge::Reply(double after, const std::string& method, const std::string& payload) {
  // Before an engine exists the clock counts as 0, so the answer falls due that many seconds into
  // game time.
  double now = Engine::HasCurrent() ? Engine::Current().time() : 0.0;
  pending_.push_back({now + after, {receiver, method, payload}});
}

void SimHostBridge::BeforeDelivery(Engine& engine) {
  std::vector<Pending> later;
  for (auto& p : pending_) {
    // The small margin absorbs rounding in the summed due time. Entries are taken in queue order,
    // so even with a zero delay onAdShow is posted before the ending.
    if (p.due <= engine.time() + 1e-9)
      PostMessage(p.message.object, p.message.method, p.message.arg);
    else
      later.push_back(std::move(p));
  }
  pending_ = std::move(later);
}

}  // namespace bh
