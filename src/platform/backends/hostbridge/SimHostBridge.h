// A stand-in host for the desktop (--host sim). It logs every call and, like a
// real ad host, answers a show request a moment later: onAdShow, then onAdClose
// (interstitials, patches, splash), onAdComplete (reward videos) or onAdFailed
// (for the ad ids it was told to fail), with the payloads a host sends.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/services/HostBridge.h"

namespace bh {

class SimHostBridge : public HostBridge, public std::enable_shared_from_this<SimHostBridge> {
 public:
  // `failAds`: the ad ids to fail, comma separated, or "all";
  // `replyDelay`: seconds of game time before an answer (at most 600).
  SimHostBridge(const std::string& failAds, double replyDelay);
  SimHostBridge() = default;

  const char* BackendName() const override { return "sim"; }
  std::shared_ptr<HostClass> FindHostClass() override;

  // The object the host addresses its callbacks to.
  std::string receiver = "SDKManager";
  float replyDelay = 0.5f;
  bool failAll = false;
  std::set<int> failAds;
  // Every call as "method(args)", in order.
  std::vector<std::string> calls;

  // Called by the simulated activity.
  void Record(const std::string& method, const HostArgs& args);
  std::string Answer(const std::string& method, const HostArgs& args);

 protected:
  void BeforeDelivery(Engine& engine) override;

 private:
  struct Pending {
    double due;
    Message message;
  };
  void Reply(double after, const std::string& method, const std::string& payload);
  std::vector<Pending> pending_;
};

}  // namespace bh
