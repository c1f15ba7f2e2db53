// The host's ad and payment callbacks, with any payload: the first byte picks
// the callback, the rest is its text, delivered as the host delivers it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ads/AdsMgr.h"
#include "platform/core/TextSafety.h"
#include "platform/engine/Engine.h"

namespace {

const char* const kMethods[] = {"onAdReady",    "onAdShow",   "onAdClose", "onAdFailed", "onAdClick",
                                "onAdComplete", "paySuccess", "payFailed", "payCancel"};

struct Game {
  bh::Engine engine;
  bh::AdsMgr* mgr = nullptr;
  Game() {
    engine.BeginConstruction();
    mgr = &engine.CreateObject("SDKManager").AddComponent<bh::AdsMgr>();
    engine.EndConstruction();
    engine.Step(0.02f);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Game* game = new Game();
  if (size == 0) return 0;
  game->engine.log.Clear();
  // Something waits on the common ids, so the callbacks' actions run too.
  for (int id : {0, 1, 16, 18426}) {
    game->mgr->onAdCloseDic[id] = [] {};
    game->mgr->onAdCompleteDic[id] = [] {};
  }
  const char* method = kMethods[data[0] % (sizeof kMethods / sizeof *kMethods)];
  std::string payload(reinterpret_cast<const char*>(data + 1), size - 1);
  game->engine.SendMessageTo("SDKManager", method, payload);
  game->engine.Step(0.02f);
  for (const auto& line : game->engine.log.lines())
    if (!bh::text::IsValidUtf8(line.text)) std::abort();
  return 0;
}
