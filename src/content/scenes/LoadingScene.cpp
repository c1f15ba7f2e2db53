// "Loading" (position 1): a pulsing "Loading..." while LoadMenu waits its
// three seconds and opens the hub in the background.
#include "content/scenes/SceneCommon.h"
#include "content/scenes/Scenes.h"
#include "flow/LoadMenu.h"

namespace bh::content {

void BuildLoadingScene(Engine& e) {
  e.BeginConstruction();
  AddCampaignBasics(e);
  MakeCamera(e, "Main Camera", {0, 0, -10}, {0, 0, 0}, {0.1f, 0.09f, 0.12f, 1});
  GameObject& ui = MakeScreenCanvas(e, "LoadingCanvas");
  MakePanel(e, ui, "Backdrop", Anchor::Fill(), {0, 0}, {0, 0}, {0.12f, 0.1f, 0.14f, 1});
  MakeLabel(e, ui, "GameName", "Blockhaven", Anchor::Centre(), {0, 120}, {900, 110}, 80, {1, 0.88f, 0.45f, 1});
  Text& label = MakeLabel(e, ui, "LoadingText", "", Anchor::Centre(), {0, -40}, {600, 60}, 40);
  MakeLabel(e, ui, "Tip", "Tip: reach the exit door before the timer runs out", Anchor::Bottom(), {0, 60}, {1000, 40},
            24, {1, 1, 1, 0.7f});
  auto& loader = ui.AddComponent<LoadMenu>();
  loader.loadingText = &label;
  e.EndConstruction();
}

}  // namespace bh::content
