// Building an ad manager as a scene would, and reading the log.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "FakeHost.h"
#include "ads/AdsMgr.h"
#include "ads/OAControl.h"
#include "platform/backends/settings/Settings.h"
#include "platform/engine/MemoryPrefs.h"

namespace bh::test {

class AdsFixture {
 public:
  AdsFixture() { OAControl::Reset(); }
  ~AdsFixture() { OAControl::Reset(); }

  // Creates a manager in a construction batch, `setup` playing the scene's
  // field values, and runs one frame so its start-up step has run.
  AdsMgr& Make(const std::function<void(AdsMgr&)>& setup = nullptr, bool start = true) {
    engine.BeginConstruction();
    auto& obj = engine.CreateObject("AdsManager");
    auto& mgr = obj.AddComponent<AdsMgr>();
    if (setup) setup(mgr);
    engine.EndConstruction();
    if (start) engine.Step(0.02f);
    return mgr;
  }
  std::shared_ptr<FakeHost> Connect() {
    auto h = std::make_shared<FakeHost>();
    InstallHostBridge(engine, h);
    return h;
  }
  HeadlessPlatform& platform() { return static_cast<HeadlessPlatform&>(engine.platform()); }
  // The log's texts since the last look, cleared.
  std::vector<std::string> Lines() {
    std::vector<std::string> out;
    for (auto& l : engine.log.lines()) out.push_back((l.level == LogLevel::Error ? "E:" : "") + l.text);
    engine.log.Clear();
    return out;
  }

  Engine engine;
};

}  // namespace bh::test
