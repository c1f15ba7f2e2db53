/*
 * Runs the pause screen as a small state machine: `paused` says whether it is open and `mode`
 * which panel is up, and each change sets the panels to match. The key toggles it in Update, while
 * the buttons call the other methods directly. Option changes only alter state; the labels follow
 * from the refresh that Update makes while the options are open.
 */
#include "player/PauseMenu.h"

#include "ads/AdsMgr.h"
#include "world/World.h"

namespace bh {

Ref<PauseMenu> PauseMenu::pauseMenu;

void RequestInterstitialIfAny() {
  if (AdsMgr* ads = AdsMgr::ins.get()) ads->RequestInterstitialAd();
}

void PauseMenu::Awake() {
  pauseMenu = this;
  // Applies a music setting that was already off when the scene began.
  if (!music && _music) _music->Stop();
}

void PauseMenu::Show(const Ref<GameObject>& panel, bool shown) {
  if (panel) panel->SetActive(shown);
}

void PauseMenu::Update() {
  World* w = World::currentWorld.get();
  if (!w || !w->worldInitialized) return;
  // Escape is also the phone's back key, so it pauses whatever key the
  // player gave to pausing.
  InputState& in = GameInput();
  // While a menu waits for a key to bind, Escape is that menu's.
  if (!in.actionsSuspended && (in.GetKeyDown(KeyCode::Escape) || in.GetActionDown(InputAction::Pause))) {
    // Reset on opening and closing alike, so the screen never reopens on the options and their
    // label refresh stops.
    mode = 0;
    paused = !paused;
    if (!paused) {
      Show(menuObj, false);
      Show(mainObj, false);
      Show(optionsObj, false);
      Show(newLvlObj, false);
    } else {
      // Asked for on opening here and on closing by UnPauseGame; closing with the key asks for
      // none.
      RequestInterstitialIfAny();
      Show(menuObj, true);
      Show(mainObj, true);
    }
  }
  // Every frame while the options are open, so a change shows within a frame.
  if (mode == 1) SetOptionsText();
}

void PauseMenu::SetTexts(const std::vector<Ref<Text>>& texts, const std::string& msg) {
  for (const auto& t : texts)
    if (t) t->text = msg;
}

void PauseMenu::SetOptionsText() {
  if (World* w = World::currentWorld.get()) {
    const char* g = w->gMode == GraphicsMode::Insane  ? "Graphics: Insane"
                    : w->gMode == GraphicsMode::Fancy ? "Graphics: Fancy"
                                                      : "Graphics: Fast";
    SetTexts(graphicsTexts, g);
  }
  SetTexts(musicTexts, music ? "Music: ON" : "Music: OFF");
  SetTexts(invMouseTexts, invertMouse ? "Invert Mouse Y: ON" : "Invert Mouse Y: OFF");
}

void PauseMenu::UnPauseGame() {
  RequestInterstitialIfAny();
  paused = false;
  mode = 0;
  Show(menuObj, false);
  Show(mainObj, false);
  Show(optionsObj, false);
}

void PauseMenu::ChangeGraphicsMode() {
  if (World* w = World::currentWorld.get()) w->ChangeGraphicsMode();
}

void PauseMenu::ToggleMusic() {
  music = !music;
  if (!_music) return;
  if (!music) {
    if (_music->isPlaying()) _music->Pause();
  } else {
    _music->Play();
  }
}

void PauseMenu::ToggleInvertMouse() { invertMouse = !invertMouse; }

void PauseMenu::ViewOptions() {
  mode = 1;
  Show(optionsObj, true);
  Show(mainObj, false);
}

void PauseMenu::CloseOptions() {
  mode = 0;
  Show(optionsObj, false);
  Show(mainObj, true);
}

void PauseMenu::QuitToTitle() {
  GameLog().Error("QuitToTitle");
  // Saving and leaving wait a quarter second, in Quitzies.
  Invoke(&PauseMenu::Quitzies, 0.25f, "Quitzies");
}

void PauseMenu::Quitzies() {
  // Saved before the scene change, while the current world can still be reached. With no world,
  // the title still loads.
  if (World* w = World::currentWorld.get()) w->SaveWorld();
  gameObject().engine().LoadScene(0);
}

}  // namespace bh
