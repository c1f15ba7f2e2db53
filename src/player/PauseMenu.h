// The sandbox pause screen: Escape opens and closes it once the world has
// started; a main panel and an options panel (music, graphics mode, inverted
// look). Other parts read `paused` and `invertMouse` through `pauseMenu`.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"

namespace bh {

class PauseMenu : public Behaviour {
 public:
  const char* KindName() const override { return "PauseMenu"; }
  Ref<GameObject> menuObj;
  Ref<GameObject> mainObj;
  Ref<GameObject> optionsObj;
  Ref<GameObject> newLvlObj;
  Ref<AudioSource> _music;
  std::vector<Ref<Text>> musicTexts;
  std::vector<Ref<Text>> graphicsTexts;
  std::vector<Ref<Text>> invMouseTexts;
  int mode = 0;  // 0 main panel, 1 options panel
  bool paused = false;
  bool music = true;
  bool invertMouse = false;
  static Ref<PauseMenu> pauseMenu;

  void Awake() override;
  void Update() override;

  void SetTexts(const std::vector<Ref<Text>>& texts, const std::string& msg);
  void SetOptionsText();

  // Bound to the menu's buttons.
  void UnPauseGame();
  void ChangeGraphicsMode();
  void ToggleMusic();
  void ToggleInvertMouse();
  void ViewOptions();
  void CloseOptions();
  void QuitToTitle();
  void Quitzies();

 private:
  static void Show(const Ref<GameObject>& panel, bool shown);
};

// Asks the ad manager for an interstitial when there is one; the game goes on
// without an ad otherwise. Shared by the pause menu and the inventory panel.
void RequestInterstitialIfAny();

}  // namespace bh
