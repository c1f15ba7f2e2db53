/*
 * Maps each ad kind to its printable name and to the host method that serves it. Both lookups go
 * through one table indexed by the enumeration's number, so the rows must stay in enumeration
 * order: ShowReward is 6, and row 6 gives "showRewardVideo". A new kind needs its row at the
 * matching position.
 */
#include "ads/AdsType.h"

namespace bh {

namespace {

struct Row {
  const char* name;
  // Null for the kind that has no host call.
  const char* method;
};

// Indexed by the enumeration's value.
constexpr Row kRows[] = {
    {"Null", nullptr},
    {"ShowBanner", "showBanner"},
    {"CloseBanner", "closeBanner"},
    {"ShowNativeBanner", "showNativeBanner"},
    {"CloseNativeBanner", "closeNativeBanner"},
    {"ShowInterstitialAd", "showInterstitialAd"},
    {"ShowReward", "showRewardVideo"},
    {"ShowFullScreenVideo", "showFullVideo"},
    {"ShowNativeInterstitialAd", "showNativeInterstitialAd"},
    {"ShowSplashAd", "showSplashAd"},
    {"ShowMultipleNativeInterstitialAd", "showMultipleNativeInterstitialAd"},
    {"ShowNativePatch", "showNativePatch"},
    {"CloseNativePatch", "closeNativePatch"},
    {"ShowWaterFallBanner", "showWaterFallBannerAd"},
    {"CloseWaterFallBanner", "closeWaterFallBannerAd"},
    {"ShowWaterFallInterstitialAd", "showWaterFallInterstitialAd"},
    {"ShowWaterFallReward", "showWaterFallRewardAd"},
    {"ShowWaterFallPatch", "showWaterFallPatchAd"},
    {"CloseWaterFallPatch", "closeWaterFallPatchAd"},
    {"ShowWaterFallFloatIconAd", "showWaterFallFloatIconAd"},
    {"CloseWaterFallFloatIconAd", "closeWaterFallFloatIconAd"},
};

const Row* RowOf(AdsType type) {
  auto v = static_cast<int32_t>(type);
  // Values can be cast from any integer, so both ends are checked before indexing; with 21 rows,
  // 20 is the last valid value.
  if (v < 0 || v >= static_cast<int32_t>(sizeof kRows / sizeof kRows[0])) return nullptr;
  return &kRows[v];
}

}  // namespace

std::string AdsTypeName(AdsType type) {
  const Row* r = RowOf(type);
  return r ? r->name : std::to_string(static_cast<int32_t>(type));
}

const char* AdsTypeHostMethod(AdsType type) {
  const Row* r = RowOf(type);
  return r ? r->method : nullptr;
}

}  // namespace bh
