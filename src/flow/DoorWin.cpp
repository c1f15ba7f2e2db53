/*
 * Saves the win first, because its stars depend on the timer that clearing destroys.
 */
#include "flow/DoorWin.h"

#include "flow/LevelResult.h"
#include "flow/SceneClearing.h"

namespace bh {

void DoorWin::OnTriggerEnter(Collider& other) {
  if (!other.gameObject().CompareTag("Player")) return;
  RecordLevelWin();
  ClearSceneAndLoad("Win");
}

}  // namespace bh
