// Helpers shared by every test executable.
#pragma once

#include <filesystem>
#include <string>

#include "platform/engine/Engine.h"

namespace bh::test {

// A fresh temporary folder removed when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Path of a file in the shared fixtures.
std::filesystem::path Fixture(const std::string& relative);

// Runs frames of 1/60 s until pred() holds or `seconds` of game time pass.
bool RunUntil(Engine& e, const std::function<bool()>& pred, double seconds, float dt = 1.0f / 60.0f);

}  // namespace bh::test
