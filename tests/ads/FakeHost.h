// A recording host for the ad manager's tests: every call is kept as
// "method(args)", text methods answer from a table, and callbacks are sent
// to the game with Reply().
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/services/HostBridge.h"

namespace bh::test {

class FakeHost : public HostBridge, public std::enable_shared_from_this<FakeHost> {
 public:
  std::vector<std::string> calls;
  std::map<std::string, std::string> answers{{"getChannel", "test-channel"}};
  int classLookups = 0;
  bool reachable = true;

  const char* BackendName() const override { return "fake"; }
  std::shared_ptr<HostClass> FindHostClass() override {
    ++classLookups;
    if (!reachable) return nullptr;
    return std::make_shared<Class>(weak_from_this());
  }
  void Reply(const std::string& method, const std::string& payload) { PostMessage("SDKManager", method, payload); }
  // Calls made since the last look, cleared.
  std::vector<std::string> Take() { return std::exchange(calls, {}); }

 private:
  struct Activity : HostObject {
    std::weak_ptr<FakeHost> host;
    explicit Activity(std::weak_ptr<FakeHost> h) : host(std::move(h)) {}
    void Call(const std::string& method, const HostArgs& args) override { Record(method, args); }
    std::string CallText(const std::string& method, const HostArgs& args) override {
      Record(method, args);
      auto h = host.lock();
      auto it = h ? h->answers.find(method) : decltype(h->answers.end()){};
      return h && it != h->answers.end() ? it->second : "";
    }
    void Record(const std::string& method, const HostArgs& args) {
      std::string line = method + "(";
      for (size_t i = 0; i < args.size(); ++i) line += (i ? "," : "") + args[i].Describe();
      if (auto h = host.lock()) h->calls.push_back(line + ")");
    }
  };
  struct Class : HostClass {
    std::weak_ptr<FakeHost> host;
    explicit Class(std::weak_ptr<FakeHost> h) : host(std::move(h)) {}
    std::shared_ptr<HostObject> CurrentActivity() override { return std::make_shared<Activity>(host); }
  };
};

}  // namespace bh::test
