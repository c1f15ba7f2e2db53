// "Title": the game's name over a slowly turning view of a few characters
// on a block island; play opens the loading scene, the site button opens
// the address of the setting "title.visitUrl", quit ends the game.
#include <cmath>

#include "content/assets/CampaignAssets.h"
#include "content/behaviours/MenuKeys.h"
#include "content/scenes/LevelLook.h"
#include "content/scenes/OptionsScreen.h"
#include "content/scenes/SceneCommon.h"
#include "content/scenes/Scenes.h"
#include "flow/TitleScreenManager.h"
#include "platform/services/SettingsService.h"
#include "player/CameraSpin.h"

namespace bh::content {

std::string VisitSiteAddress() {
  std::string url = SettingsService::Current().Get(setting::kTitleVisitUrl);
  // Only web pages: the address comes from a file the player can edit, and
  // it is handed to the system to open.
  if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) return "";
  return url;
}

void BuildTitleScene(Engine& e) {
  e.BeginConstruction();
  AddCampaignBasics(e);

  // The camera turns on a pivot in the middle of the island.
  GameObject& pivot = e.CreateObject("CameraPivot");
  pivot.AddComponent<CameraSpin>().spinSpeed = 6.0f;
  GameObject& cam = MakeCamera(e, "Main Camera", {0, 6, -15}, {18, 0, 0}, {0.45f, 0.66f, 0.92f, 1});
  cam.transform().SetParent(&pivot.transform(), true);

  SurfaceLook(MakeBox(e, "Island", {0, -0.5f, 0}, {16, 1, 16}, Color::white()), Surface::Grass, {16, 1, 16});
  TiledLook(MakeBox(e, "IslandRock", {0, -2.5f, 0}, {12, 3, 12}, Color::white()), {12, 3, 12}, Tile::Earth,
            Tile::StoneSide, Tile::StoneSide, 1.0f, Tile::StoneSide);
  OutdoorLight(e, {0.78f, 0.86f, 0.96f, 1}, {0.3f, 0.52f, 0.9f, 1}, 0.012f, {0.5f, 0.52f, 0.58f, 1});
  const auto& chars = Campaign().characters;
  for (int i = 0; i < 5; ++i) {
    GameObject& c = e.CreateObject("Hero" + std::to_string(i));
    float x = -4.0f + 2.0f * i;
    c.transform().SetPosition({x, 1.0f, (i % 2) * 1.5f});
    c.transform().SetEulerAngles({0, 15.0f * (i - 2), 0});
    c.AddComponent<MeshFilter>().mesh = chars[size_t(i * 4)].mesh;
    c.AddComponent<MeshRenderer>().material = chars[size_t(i * 4)].material;
  }
  for (int i = 0; i < 6; ++i) {
    float a = i * 1.047f;
    TiledLook(MakeBox(e, "Tree" + std::to_string(i), {7.2f * std::cos(a), 1.5f, 7.2f * std::sin(a)}, {0.6f, 3, 0.6f},
                      Color::white()),
              {0.6f, 3, 0.6f}, Tile::Wood, Tile::Wood, Tile::Wood, 1.0f, Tile::Wood);
    MakeBox(e, "Leaves" + std::to_string(i), {7.2f * std::cos(a), 3.5f, 7.2f * std::sin(a)}, {2, 2, 2},
            {0.2f, 0.5f, 0.2f, 1});
  }

  GameObject& ui = MakeScreenCanvas(e, "TitleCanvas");
  auto& manager = ui.AddComponent<TitleScreenManager>();
  Ref<TitleScreenManager> m(&manager);
  // On plates: the sky behind them is bright.
  MakePlateLabel(e, ui, "GameName", "Blockhaven", Anchor::Top(), {0, -60}, 96, {1, 0.88f, 0.45f, 1});
  MakePlateLabel(e, ui, "Tagline", "A campaign of four levels, and a world of blocks", Anchor::Top(), {0, -230}, 28,
                 Color::white());
  Button& play = MakeButton(e, ui, "Play", "Play", Anchor::Centre(), {0, -150}, {360, 64}, [m] {
    if (m) m->LoadGame();
  });
  std::string url = VisitSiteAddress();
  Button& site = MakeButton(e, ui, "VisitSite", "Visit our site", Anchor::Centre(), {0, -230}, {360, 64}, [m, url] {
    if (m && !url.empty()) m->VisitURL(url);
  });
  site.interactable = !url.empty();
  Button& quit = MakeButton(e, ui, "Quit", "Quit", Anchor::Centre(), {0, -310}, {360, 64}, [m] {
    if (m) m->QuitGame();
  });
  OptionsMenu& options = BuildOptionsScreen(e);
  Ref<OptionsMenu> om(&options);
  Button& optionsButton = MakeButton(e, ui, "Options", "Options", Anchor::Centre(), {0, -390}, {360, 64}, [om] {
    if (om) om->Open();
  });
  MakePlateLabel(e, ui, "Keys", "Mouse or keys: 1-4, Tab and Return", Anchor::Bottom(), {0, 8}, 22, {1, 1, 1, 0.9f});
  AddMenuKeys(ui, {&play, &site, &quit, &optionsButton});
  // The title's keys rest while the options screen covers it.
  options.coveredWhileOpen = {ui.GetComponent<MenuKeys>()};
  e.EndConstruction();
}

}  // namespace bh::content
