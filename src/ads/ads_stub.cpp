// Stand-in until the publisher layer lands: no host, callbacks run at once.
#include "ads/AdsMgr.h"

namespace bh {
Ref<AdsMgr> AdsMgr::ins;
void AdsMgr::RequestInterstitialAd(Action onCloseCallBack) {
  if (onCloseCallBack) onCloseCallBack();
}
void AdsMgr::RequestRewardVideoAd(Action onCompleteCallBack) {
  if (onCompleteCallBack) onCompleteCallBack();
}
}  // namespace bh
