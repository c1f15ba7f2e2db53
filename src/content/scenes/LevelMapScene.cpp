// "SelectLevel", the level map: a painted map seen by an orthographic camera
// that drags sideways, one icon and one star strip per level. A short tap on
// an open level (or its digit key) loads it; LoadingText pulses meanwhile.
#include "campaign/CameraControls.h"
#include "campaign/LevelSelectionLogic.h"
#include "content/assets/CampaignAssets.h"
#include "content/behaviours/MapKeys.h"
#include "content/behaviours/MapSummary.h"
#include "content/behaviours/MenuKeys.h"
#include "content/scenes/SceneCommon.h"
#include "content/scenes/Scenes.h"
#include "flow/LoadNewScene.h"
#include "flow/LoadingText.h"

namespace bh::content {

void BuildLevelMapScene(Engine& e) {
  const CampaignAssets& a = Campaign();
  e.BeginConstruction();
  AddCampaignBasics(e);

  GameObject& camObj = MakeCamera(e, "Map Camera", {-11, 0, -10}, {0, 0, 0}, {0.2f, 0.35f, 0.2f, 1});
  Camera& cam = *camObj.GetComponent<Camera>();
  cam.orthographic = true;
  cam.orthographicSize = 5.0f;
  auto& controls = camObj.AddComponent<CameraControls>();
  // The finger's pixels to map units at 60 frames a second on a 720-pixel
  // high view: the map stays under the finger.
  controls.dragSpeed = 0.8f;
  controls.dragAxes = DragAxes::X;
  controls.cameraPosition = CameraPosition::SaveCurrent;
  controls.bounds = Bounds({0, 0, 0}, {40, 10, 0});
  controls.sizeX = {-20, -5};
  controls.sizeY = {20, 5};
  controls.defaultPosition = {-11, 0, -10};

  GameObject& map = e.CreateObject("Map");
  map.transform().SetPosition({0, 0, 0.5f});
  auto& mapSprite = map.AddComponent<SpriteRenderer>();
  mapSprite.sprite = a.map;
  mapSprite.sortingOrder = 0;

  GameObject& logicObj = e.CreateObject("LevelSelection");
  auto& logic = logicObj.AddComponent<LevelSelectionLogic>();
  logic.cam = &controls;
  for (int i = 0; i < CampaignAssets::kMapLevels; ++i) {
    Vector2 spot = a.mapSpots[size_t(i)];
    // Icons lie in the plane z = 0, where the map looks for the tapped point.
    GameObject& icon = e.CreateObject("Level" + std::to_string(i + 1));
    icon.transform().SetPosition({spot.x, spot.y, 0});
    auto& iconSprite = icon.AddComponent<SpriteRenderer>();
    iconSprite.sprite = a.levelPictures[size_t(i)].LevelLocked;
    iconSprite.sortingOrder = 1;
    GameObject& stars = e.CreateObject("Level" + std::to_string(i + 1) + " Stars");
    stars.transform().SetPosition({spot.x, spot.y + 1.7f, 0});
    auto& starSprite = stars.AddComponent<SpriteRenderer>();
    starSprite.sprite = a.noStars;
    starSprite.sortingOrder = 2;
    LevelList entry;
    entry.LevelObject = &iconSprite;
    entry.Stats = &starSprite;
    entry.LevelIndex = i + 1;
    entry.unlocked = i == 0;
    entry.levelSettings = a.levelPictures[size_t(i)];
    logic.levelList.push_back(entry);
  }
  auto& mapKeys = logicObj.AddComponent<MapKeys>();
  mapKeys.map = &logic;
  logicObj.AddComponent<MapSummary>().map = &logic;

  GameObject& ui = MakeScreenCanvas(e, "MapCanvas");
  MakePlateLabel(e, ui, "Title", "Choose a level", Anchor::Top(), {0, -14}, 52, {1, 0.92f, 0.6f, 1});
  // On a dark strip: the map's picture is bright in places.
  GameObject& strip = MakePanel(e, ui, "HintStrip", Anchor::Bottom(), {0, 14}, {1240, 52}, {0, 0, 0, 0.6f});
  MakeLabel(e, strip, "Hint", "Drag the map to look around. Tap an open level, or press its number.", Anchor::Fill(),
            {0, 0}, {-24, -12}, 24, Color::white());
  Text& loading = MakeLabel(e, ui, "LoadingText", "", Anchor::Centre(), {0, -330}, {600, 60}, 44);
  auto& loadingText = ui.AddComponent<LoadingText>();
  loadingText.Level = &logic;
  loadingText.loadingText = &loading;
  auto& nav = ui.AddComponent<LoadNewScene>();
  Ref<LoadNewScene> n(&nav);
  Button& back = MakeButton(e, ui, "Back", "Home", Anchor::TopLeft(), {20, -20}, {180, 60}, [n] {
    if (n) n->LoadAnyScene("MyHome");
  });
  AddMenuKeys(ui, {&back}, false);
  // Return opens the chosen level until Tab (or the mouse) picks Home.
  ui.GetComponent<MenuKeys>()->focusOnShow = false;
  mapKeys.menu = ui.GetComponent<MenuKeys>();
  e.EndConstruction();
}

}  // namespace bh::content
