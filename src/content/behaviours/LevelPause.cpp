/*
 * Freezes a level by switching off running behaviours and making rigid bodies kinematic. Pausing
 * notes what it changed in two lists, and resuming reads them back and empties them; the paused_
 * flag turns a repeated call to either into nothing. The keys toggle between the two, but a shown
 * Try Again panel blocks a new pause.
 */
#include "content/behaviours/LevelPause.h"

#include "ads/AdsMgr.h"
#include "content/behaviours/CampaignAudio.h"
namespace bh::content {

namespace {

// What keeps running under a pause: the interface (menus, labels, this),
// the sound and the publisher layer. Everything else moves with level time.
bool KeepsRunning(const Behaviour& b, const Behaviour& self) {
  // The pause counts itself in, since switched off it would no longer read the key that resumes.
  return &b == &self || dynamic_cast<const AdsMgr*>(&b) || dynamic_cast<const CampaignAudio*>(&b) ||
         dynamic_cast<const AudioSource*>(&b) || b.gameObject().GetComponentInParent<Canvas>();
}

}  // namespace

void LevelPause::Update() {
  const InputState& in = GameInput();
  const bool tryAgain = tryAgainPanel && tryAgainPanel->activeInHierarchy();
  if (!paused_ && (in.GetKeyDown(KeyCode::Escape) || in.GetKeyDown(KeyCode::P)) && !tryAgain) {
    Pause();
  } else if (paused_ && in.GetKeyDown(KeyCode::P)) {
    Resume();
  } else if (paused_ && in.GetKeyDown(KeyCode::Escape)) {
    Resume();
  }
}

void LevelPause::Pause() {
  if (paused_) return;
  paused_ = true;
  // Behaviours that are already off stay out of the list, so resuming does not switch them on.
  for (GameObject* o : Engine::Current().AllActiveObjects())
    for (Behaviour* b : o->GetComponents<Behaviour>())
      if (b->enabled() && !KeepsRunning(*b, *this)) {
        b->SetEnabled(false);
        stopped_.emplace_back(b);
      }
  for (Rigidbody* rb : Engine::Current().FindObjectsOfType<Rigidbody>()) {
    // The old flag is saved before it is overwritten, so a body that was kinematic before the
    // pause remains so afterwards.
    bodies_.push_back({rb, rb->isKinematic});
    rb->isKinematic = true;
  }
  if (levelKeys) levelKeys->SetEnabled(false);
  if (panel) panel->SetActive(true);
}

void LevelPause::Resume() {
  if (!paused_) return;
  paused_ = false;
  for (Ref<Behaviour>& b : stopped_)
    if (b) b->SetEnabled(true);
  stopped_.clear();
  for (Held& h : bodies_)
    if (h.body) h.body->isKinematic = h.wasKinematic;
  bodies_.clear();
  if (levelKeys) levelKeys->SetEnabled(true);
  if (panel) panel->SetActive(false);
}

}  // namespace bh::content
