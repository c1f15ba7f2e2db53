/*
 * Gives tests a private temporary folder, paths into the fixtures folder, and a loop that steps an
 * engine until a condition holds. Folder names join the process id and a counter, so test programs
 * running side by side do not collide.
 */
#include "support/TestSupport.h"

#include <unistd.h>

#include <atomic>
#include <random>

namespace bh::test {

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  path_ = std::filesystem::temp_directory_path() /
          ("bh-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  // With an error code remove_all reports failure without throwing, which a destructor must not
  // do.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path Fixture(const std::string& relative) { return std::filesystem::path(BH_FIXTURES_DIR) / relative; }

bool RunUntil(Engine& e, const std::function<bool()>& pred, double seconds, float dt) {
  double end = e.time() + seconds;
  while (e.time() < end) {
    if (pred()) return true;
    e.Step(dt);
  }
  // The last Step may have made it true after the check in the loop.
  return pred();
}

}  // namespace bh::test
