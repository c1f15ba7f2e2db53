/*
 * Decodes an ad callback through the shared text-field decoder, passing its failure on as an empty
 * optional.
 */
#include "ads/CallBackJson.h"

#include "ads/AdsJson.h"

namespace bh {

std::optional<CallBackJson> CallBackJson::FromJson(const std::string& payload) {
  CallBackJson r;
  if (!adsjson::DecodeTextFields(payload, {{"type", &r.type}, {"param", &r.param}, {"msg", &r.msg}}))
    return std::nullopt;
  return r;
}

}  // namespace bh
