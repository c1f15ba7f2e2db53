// Result codes of the host's SDK start, login and real-name verification.
#pragma once

#include <cstdint>

namespace bh {

// The hundreds separate the stages: 1xx for SDK start, 3xx for login, 4xx for verification.
// loginOrRealNameCallBackInfo carries its code as optional text, so "301" must be converted before
// it is compared with these integers.
class callBcakState {
 public:
  static constexpr int32_t CODE_INIT_SDK_ACTIVITY_SUCCESS = 101;
  static constexpr int32_t CODE_INIT_SDK_ACTIVITY_FAILED = 110;
  static constexpr int32_t CODE_LOGIN_SUCCESS = 301;
  static constexpr int32_t CODE_LOGIN_FAILED = 310;
  static constexpr int32_t CODE_LOGIN_CANCEL = 320;
  static constexpr int32_t CODE_VERIFIED_SUCCESS_18_TO_MAX = 401;
  static constexpr int32_t CODE_VERIFIED_SUCCESS_16_TO_18 = 402;
  static constexpr int32_t CODE_VERIFIED_SUCCESS_0_TO_16 = 403;
  static constexpr int32_t CODE_VERIFIED_FAILED_RESUME_GAME = 410;
  static constexpr int32_t CODE_VERIFIED_FAILED_STOP_GAME = 411;
};

}  // namespace bh
