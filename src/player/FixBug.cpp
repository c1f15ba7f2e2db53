/*
 * Sends both ways the panel can go to one repeatable step; with no tagged player or controller it
 * does nothing.
 */
#include "player/FixBug.h"

#include "player/PlayerController.h"

namespace bh {

void FixBug::OnDisable() { EnablePlayer(); }

void FixBug::OnDestroy() { EnablePlayer(); }

void FixBug::EnablePlayer() {
  GameObject* player = gameObject().engine().FindWithTag("Player");
  if (!player) return;
  if (auto* pc = player->GetComponent<PlayerController>()) pc->controlsEnabled = true;
}

}  // namespace bh
