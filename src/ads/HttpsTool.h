// Small web request helper of the publisher layer: GET and form POST as
// routines that a scene object hosts, so they end with that object.
#pragma once

#include <functional>
#include <string>

#include "platform/core/Routine.h"

namespace bh {

using TextAction = std::function<void(const std::string&)>;

class HttpsTool {
 public:
  static HttpsTool& Ins();

  // Runs onSuccess with the reply body, or onFail with the error text; either
  // may be empty. If the host object goes first, neither runs and the request
  // is given up.
  Routine GetRequest(std::string url, TextAction onSuccess, TextAction onFail);
  Routine PostRequest(std::string url, TextAction onSuccess, TextAction onFail, std::string postData);

 private:
  HttpsTool() = default;
  Routine Run(bool post, std::string url, std::string postData, TextAction onSuccess, TextAction onFail);
};

}  // namespace bh
