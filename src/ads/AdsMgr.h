// The ad manager: the one component that talks to the host application.
#pragma once

#include <functional>

#include "platform/engine.h"

namespace bh {

using Action = std::function<void()>;

class AdsMgr : public Behaviour {
 public:
  const char* KindName() const override { return "AdsMgr"; }
  static Ref<AdsMgr> ins;
  void RequestInterstitialAd(Action onCloseCallBack = nullptr);
  void RequestRewardVideoAd(Action onCompleteCallBack);
};

}  // namespace bh
