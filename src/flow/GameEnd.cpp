/*
 * Records a win before clearing the scene, while a loss records nothing.
 */
#include "flow/GameEnd.h"

#include "flow/LevelResult.h"
#include "flow/SceneClearing.h"

namespace bh {

void GameEnd::GameWin() {
  RecordLevelWin();
  ClearSceneAndLoad("Win");
}

void GameEnd::GameLose() { ClearSceneAndLoad("GameOver"); }

}  // namespace bh
