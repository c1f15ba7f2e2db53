/*
 * Answers triggers tagged "DeadZone" only, and skips the panel or the text when its reference is
 * unset.
 */
#include "flow/Collide.h"

#include "platform/engine/Engine.h"

namespace bh {

void Collide::OnTriggerEnter(Collider& other) {
  if (!other.gameObject().CompareTag("DeadZone")) return;
  GameLog().Info("Chetroi");
  if (GameoverPanel) GameoverPanel->gameObject().SetActive(true);
  if (gameover) gameover->text = "Try Again";
}

}  // namespace bh
