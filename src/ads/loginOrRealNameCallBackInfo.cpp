/*
 * Decodes the login and real-name result's two text fields, giving an empty optional when the
 * shared decoder fails.
 */
#include "ads/loginOrRealNameCallBackInfo.h"

#include "ads/AdsJson.h"

namespace bh {

std::optional<loginOrRealNameCallBackInfo> loginOrRealNameCallBackInfo::FromJson(const std::string& payload) {
  loginOrRealNameCallBackInfo r;
  if (!adsjson::DecodeTextFields(payload, {{"code", &r.code}, {"msg", &r.msg}})) return std::nullopt;
  return r;
}

}  // namespace bh
