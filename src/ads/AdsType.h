// The kinds of ad request and the host method each one calls.
#pragma once

#include <cstdint>
#include <string>

namespace bh {

enum class AdsType : int32_t {
  Null = 0,
  ShowBanner = 1,
  CloseBanner = 2,
  ShowNativeBanner = 3,
  CloseNativeBanner = 4,
  ShowInterstitialAd = 5,
  ShowReward = 6,
  ShowFullScreenVideo = 7,
  ShowNativeInterstitialAd = 8,
  ShowSplashAd = 9,
  ShowMultipleNativeInterstitialAd = 10,
  ShowNativePatch = 11,
  CloseNativePatch = 12,
  ShowWaterFallBanner = 13,
  CloseWaterFallBanner = 14,
  ShowWaterFallInterstitialAd = 15,
  ShowWaterFallReward = 16,
  ShowWaterFallPatch = 17,
  CloseWaterFallPatch = 18,
  ShowWaterFallFloatIconAd = 19,
  CloseWaterFallFloatIconAd = 20,
};

// The member's name; the decimal number for a value outside the enumeration.
std::string AdsTypeName(AdsType type);
// The host method of the kind; nullptr for Null and unknown values.
const char* AdsTypeHostMethod(AdsType type);

}  // namespace bh
