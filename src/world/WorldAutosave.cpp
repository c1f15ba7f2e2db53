// The world's own saves between the quit and menu saves: a timed autosave
// after a change, one at once when the game goes to the background, and the
// resume record that puts the player back where they left the world.
//
// An autosave must never cost a frame its budget: the copy of the blocks is
// taken on the main thread (a memory copy) and the stream is built and
// written on a worker, through the same atomic write as every other save.
// Only one is ever in flight, and the synchronous saves wait for it first.
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <thread>

#include "platform/physics/Physics.h"
#include "platform/services/Notices.h"
#include "world/BlockKinds.h"
#include "world/World.h"
#include "world/save/WorldData.h"
#include "world/save/WorldSaveFile.h"

namespace bh {

namespace {

// A failed autosave is tried again this long after (or sooner, when the
// interval is shorter), and said once, not at every try.
constexpr double kRetrySeconds = 10.0;

// Where a body's feet are, below the player object's position.
float FeetOffset(const GameObject& player) {
  if (auto* body = player.GetComponent<CharacterController>()) return body->center.y - body->height * 0.5f;
  return 0.0f;
}

}  // namespace

std::string World::ResumeFilePath() const {
  return (gameObject().engine().dataPath() / saveFolder / save::kResumeFileName).string();
}

std::vector<uint8_t> World::StateNow() const {
  std::vector<uint8_t> state;
  std::vector<uint8_t> hotbar;
  int32_t slot = 0;
  if (links.readHotbar && links.readHotbar(hotbar, slot)) {
    state = hotbar;
    state.push_back(uint8_t(slot));
  }
  bool musicOn = false, invert = false;
  if (links.readOptions && links.readOptions(musicOn, invert)) {
    state.push_back(musicOn);
    state.push_back(invert);
  }
  state.push_back(uint8_t(gMode));
  return state;
}

void World::MarkChanged() {
  if (autosaveSeconds <= 0.0f || !worldInitialized || autosaveDueAt_ >= 0.0) return;
  autosaveDueAt_ = gameObject().engine().time() + double(autosaveSeconds);
}

void World::TickAutosave() {
  Engine& engine = gameObject().engine();
  const double now = engine.time();
  if (savedMarkUntil_ >= 0.0 && now >= savedMarkUntil_) {
    savedMarkUntil_ = -1.0;
    if (savedMark) savedMark->SetActive(false);
  }
  if (autosave_.valid() && autosave_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) FinishAutosave();
  if (autosaveSeconds <= 0.0f || !worldInitialized) return;
  if (autosaveDueAt_ < 0.0 && StateNow() != savedState_) MarkChanged();
  if (autosaveDueAt_ >= 0.0 && now >= autosaveDueAt_ && !autosave_.valid()) StartAutosave();
}

bool World::StartAutosave() {
  // A world still being generated has nothing worth keeping yet, a save
  // over a file that could not be read must go through WriteRecord's care
  // for it, and where saves are not kept (said once already) none is tried.
  if (autosave_.valid() || !generationDone_ || !world.exists() || unreadableSaveInPlace_ ||
      !gameObject().engine().savesKept())
    return false;
  FillRecord();
  savedState_ = StateNow();
  autosaveDueAt_ = -1.0;
  // The job owns copies of everything it writes: play goes on meanwhile.
  auto record = std::make_shared<WorldData>(*currentWorldData);
  auto blocks = std::make_shared<std::vector<uint8_t>>(world.bytes().begin(), world.bytes().end());
  const std::array<int32_t, 3> dims{world.dimX(), world.dimY(), world.dimZ()};
  const std::filesystem::path path = SaveFilePath();
  const std::filesystem::path resumePath = ResumeFilePath();
  std::optional<save::ResumeRecord> resume = CurrentResume();
  const std::filesystem::path timePath = TimeOfDayFilePath();
  const TimeOfDay time = timeOfDay;
  auto job = [record, blocks, dims, path, resumePath, resume, timePath, time]() -> std::string {
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    save::WriteResult r =
        save::SaveWorldFileWithView(path, *record, save::WorldMapView{dims[0], dims[1], dims[2], *blocks});
    if (!r) return r.error;
    std::string error;
    if (resume && !save::WriteResumeFile(resumePath, *resume, error)) return error;
    // The hour goes with the world, so a crash after an autosave comes back
    // at the hour it was saved at. Its own failure is no failed world save:
    // the next quit or menu save says it.
    SaveTimeOfDay(timePath, time, error);
    return "";
  };
  // Without a second thread it is written here, at once. So it is in the
  // browser: its file system lives on the page's main thread, and a worker
  // would only hand each write back to it (and a page closing must not wait
  // on a worker that waits on the page).
#if defined(__EMSCRIPTEN__)
  const std::launch when = std::launch::deferred;
#else
  const std::launch when = std::thread::hardware_concurrency() > 1 ? std::launch::async : std::launch::deferred;
#endif
  autosave_ = std::async(when, std::move(job));
  if (when == std::launch::deferred) FinishAutosave();
  return true;
}

void World::WaitForAutosave() {
  if (autosave_.valid()) FinishAutosave();
}

void World::FinishAutosave() {
  const std::string error = autosave_.get();
  Engine& engine = gameObject().engine();
  if (!error.empty()) {
    GameLog().Error("Failed to serialize world data. Reason: " + error);
    // Tried again soon; the player hears of it once until a save lands.
    autosaveDueAt_ = engine.time() + std::min(kRetrySeconds, double(std::max(autosaveSeconds, 1.0f)));
    if (!autosaveFailureShown_) {
      autosaveFailureShown_ = true;
      Notice n;
      n.title = "Your world could not be saved";
      n.text = error + "\nThe game keeps trying. Free some space or fix the folder; the world is still here.";
      Notices(engine).Post(std::move(n));
    }
    return;
  }
  autosaveFailureShown_ = false;
  GameLog().Info("Autosaved the world");
  if (savedMark && savedMarkSeconds > 0.0f) {
    savedMark->SetActive(true);
    savedMarkUntil_ = engine.time() + double(savedMarkSeconds);
  }
}

void World::OnAppBackground() {
  // The game may never come back: the world is written now, and the call
  // returns only once the file is in place (the page or the host may end
  // the process right after).
  if (!worldInitialized) return;
  // One still being written holds an older copy: it lands first, then the
  // world as it is now is written.
  WaitForAutosave();
  StartAutosave();
  WaitForAutosave();
}

void World::OnDestroy() { WaitForAutosave(); }

// ---- resume --------------------------------------------------------------------

std::optional<save::ResumeRecord> World::CurrentResume() const {
  // Before the player stands on the ground its position is the scene's
  // guess: the record already on disk stays.
  if (!resumes || !worldInitialized || !player) return std::nullopt;
  save::ResumeRecord r = resume_;
  const Transform& t = player->transform();
  r.position = t.position();
  r.yaw = t.eulerAngles().y;
  std::vector<uint8_t> hotbar;
  int32_t slot = 0;
  if (links.readHotbar && links.readHotbar(hotbar, slot)) r.slot = int(slot);
  return r;
}

void World::WriteResume() {
  auto r = CurrentResume();
  if (!r) return;
  std::string error;
  if (!save::WriteResumeFile(ResumeFilePath(), *r, error)) GameLog().Error("Could not keep where you were: " + error);
}

Vector3 World::SafeStandingPosition(Vector3 p) const {
  const float feetOffset = player ? FeetOffset(*player) : 0.0f;
  const int wb = worldBlockWidth();
  // Inside the world's sides, a little off its walls.
  p.x = std::clamp(p.x, 0.5f, float(wb) - 0.5f);
  p.z = std::clamp(p.z, -0.5f, float(wb) - 1.5f);
  float feet = std::max(p.y + feetOffset, 1.0f);
  const int x = int(std::floor(p.x)), z = int(std::floor(p.z)) + 1;
  // The body is under two cells tall: its feet cell and the one above must
  // be open, and the lowest such place at or above the saved one is taken.
  int y = int(std::floor(feet));
  while (y < worldBlockHeight() && (blocks::IsCube(GetBlock(x, y, z)) || blocks::IsCube(GetBlock(x, y + 1, z)))) {
    ++y;
    feet = float(y);
  }
  p.y = feet - feetOffset;
  return p;
}

void World::ApplyResume() {
  std::string error;
  auto r = save::ReadResumeFile(ResumeFilePath(), error);
  if (!r) {
    if (!error.empty()) GameLog().Info("Starting at the spawn: " + error);
    return;
  }
  resume_ = *r;
  if (!player || !r->position) return;
  player->transform().SetPosition(SafeStandingPosition(*r->position));
  // Only the facing: the view's tilt starts level, as it always has.
  if (r->yaw) player->transform().SetEulerAngles({0.0f, *r->yaw, 0.0f});
  if (r->slot && links.readHotbar && links.writeHotbar) {
    std::vector<uint8_t> hotbar;
    int32_t slot = 0;
    if (links.readHotbar(hotbar, slot)) links.writeHotbar(hotbar, *r->slot);
  }
  resumed_ = true;
  UpdatePlayerPositions();
}

void World::PlaceOnSurface() {
  if (!player) return;
  Vector3 p = player->transform().position();
  const int x = int(std::floor(p.x)), z = int(std::floor(p.z)) + 1;
  int top = -1;
  for (int y = worldBlockHeight() - 1; y >= 0; --y)
    if (blocks::IsCube(GetBlock(x, y, z))) {
      top = y;
      break;
    }
  // Two blocks of air under the feet: FloorPlayer sets the player down from
  // there once the ground is built.
  const float feet = float(top + 1) + 2.0f;
  p.y = feet - FeetOffset(*player);
  player->transform().SetPosition(p);
  UpdatePlayerPositions();
}

}  // namespace bh
