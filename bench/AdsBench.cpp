// Cost of the publisher layer's per-event work: a host callback from the
// bridge queue to the waiting action, a switch reply parse, a request dispatch.
#include <benchmark/benchmark.h>

#include "ads/AdsMgr.h"
#include "ads/OAControl.h"
#include "platform/services/HostBridge.h"

namespace {

// A host that accepts every call and does nothing, so the game side is measured.
class NullHost : public bh::HostBridge {
 public:
  struct Activity : bh::HostObject {
    void Call(const std::string&, const bh::HostArgs&) override {}
    std::string CallText(const std::string&, const bh::HostArgs&) override { return ""; }
  };
  struct Class : bh::HostClass {
    std::shared_ptr<bh::HostObject> CurrentActivity() override { return std::make_shared<Activity>(); }
  };
  const char* BackendName() const override { return "null"; }
  std::shared_ptr<bh::HostClass> FindHostClass() override { return std::make_shared<Class>(); }
};

struct Connected {
  bh::Engine engine;
  std::shared_ptr<NullHost> host = std::make_shared<NullHost>();
  bh::AdsMgr* mgr = nullptr;
  Connected() {
    bh::OAControl::Reset();
    bh::InstallHostBridge(engine, host);
    mgr = &engine.CreateObject("ads").AddComponent<bh::AdsMgr>();
    engine.Step(0.02f);
    engine.log.maxKept = 1000;
  }
  ~Connected() { bh::OAControl::Reset(); }
};

// Interstitial request, then its close callback through the queue: two frames.
void BM_InterstitialRoundTrip(benchmark::State& state) {
  Connected c;
  int ran = 0;
  const std::string payload = R"({"type":"interstitial","param":"16","msg":"closed"})";
  for (auto _ : state) {
    c.mgr->RequestInterstitialAd([&] { ++ran; });
    c.host->PostMessage("SDKManager", "onAdClose", payload);
    c.engine.Step(0.02f);
    c.engine.Step(0.02f);
  }
  if (ran != static_cast<int>(state.iterations())) state.SkipWithError("close action did not run once per round");
}
BENCHMARK(BM_InterstitialRoundTrip)->Unit(benchmark::kMicrosecond);

void BM_ParseOpenIdStr(benchmark::State& state) {
  bh::Engine engine;
  engine.log.maxKept = 1000;
  const std::string reply = R"({"data":{"id":18426,"is_free":0,"interval":30,"is_in_time":0}})";
  for (auto _ : state) benchmark::DoNotOptimize(bh::OAControl::ParseOpenIdStr(reply));
}
BENCHMARK(BM_ParseOpenIdStr)->Unit(benchmark::kMicrosecond);

void BM_RequestAdsDispatch(benchmark::State& state) {
  Connected c;
  for (auto _ : state) c.mgr->RequestAds(bh::AdsType::ShowBanner, 1200);
}
BENCHMARK(BM_RequestAdsDispatch)->Unit(benchmark::kMicrosecond);

}  // namespace
