/*
 * Decodes a payment callback's two text fields, giving an empty optional when the shared decoder
 * fails.
 */
#include "ads/payCallBackInfo.h"

#include "ads/AdsJson.h"

namespace bh {

std::optional<payCallBackInfo> payCallBackInfo::FromJson(const std::string& payload) {
  payCallBackInfo r;
  if (!adsjson::DecodeTextFields(payload, {{"param", &r.param}, {"msg", &r.msg}})) return std::nullopt;
  return r;
}

}  // namespace bh
