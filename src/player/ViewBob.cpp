#include "player/ViewBob.h"

#include <cmath>

#include "platform/physics/Physics.h"
#include "platform/services/SettingsService.h"
#include "player/PlayerIO.h"
#include "player/SoundManager.h"
#include "world/World.h"

namespace bh {

void ViewBob::Start() {
  lastPos_ = transform().position();
  started_ = true;
}

void ViewBob::LateUpdate() {
  if (!started_) Start();
  const Vector3 pos = transform().position();
  Vector3 moved = pos - lastPos_;
  lastPos_ = pos;
  moved.y = 0;
  const float dt = Time::deltaTime();
  auto* body = gameObject().GetComponent<CharacterController>();
  const bool grounded = body && body->isGrounded();
  const float distance = moved.magnitude();
  // A teleport (the world setting the player down) is not a walk.
  const bool walking = grounded && distance > 0.0005f && dt > 0 && distance / dt < 30.0f;

  if (walking) {
    stride_ += distance / strideLength;
    if (stride_ >= 1.0f) {
      stride_ -= std::floor(stride_);
      ++steps_;
      // The block under the feet gives the sound; air (a ledge) gives none.
      World* w = World::currentWorld.get();
      PlayerIO* p = io.get();
      // The cell just below the feet (a block's cell reaches from z - 1 to z).
      const float feet = pos.y + body->center.y - body->height * 0.5f;
      const int under =
          w ? w->GetBlock(int(std::floor(pos.x)), int(std::floor(feet - 0.1f)), int(std::floor(pos.z)) + 1) : 0;
      if (p && under > 0 && under <= int(p->blockSounds.size())) {
        // Footsteps are ours, not the rules': their own generator, so a walk
        // leaves the world's numbers as they were.
        lastClip_ = p->blockSounds[size_t(under - 1)] + std::to_string(ContentRandom().Range(1, 5));
        SoundManager::PlayAudio(lastClip_, footstepVolume, ContentRandom().Range(0.85f, 1.0f));
      }
    }
  }
  const float target = walking ? 1.0f : 0.0f;
  amount_ += (target - amount_) * std::min(1.0f, dt * 8.0f);

  Transform* c = cam.get();
  if (!c) return;
  Vector3 offset;
  if (SettingsService::Of(gameObject().engine()).GetSwitch(setting::kViewBobbing)) {
    // One bob up and down per stride, the sway changing side every step.
    const float phase = stride_ * Mathf::PI;
    const float up = std::abs(std::sin(phase)) * bobHeight * amount_;
    const float side = std::cos(phase) * bobSide * amount_ * ((steps_ & 1) ? 1.0f : -1.0f);
    offset = {side, up, 0.0f};
  }
  // Only our own offset changes, so whatever else places the camera keeps it.
  c->localPosition = c->localPosition - applied_ + offset;
  applied_ = offset;
}

}  // namespace bh
