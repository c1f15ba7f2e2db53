// "MyHome", the hub: the equipped character in a small room, the money, and
// the ways on: continue the campaign (a SceneLoader screen that opens
// "LV" + "LEVEL" on the next press), the levels (the story first, then the
// map), the upgrade room, the sandbox and the title.
#include "campaign/CharacterSelect.h"
#include "campaign/MoneyUpdate.h"
#include "content/assets/CampaignAssets.h"
#include "content/behaviours/ContinueLoader.h"
#include "content/scenes/LevelLook.h"
#include "content/scenes/SceneCommon.h"
#include "content/scenes/Scenes.h"
#include "flow/LoadNewScene.h"
#include "flow/SceneLoader.h"

namespace bh::content {

void BuildHubScene(Engine& e) {
  e.BeginConstruction();
  AddCampaignBasics(e);
  MakeCamera(e, "Main Camera", {0, 2.2f, -7}, {10, 0, 0}, {0.2f, 0.18f, 0.22f, 1});
  // A lived-in room: plank floor, plastered walls with a window and a lamp,
  // a bed, a table with a stool, shelves and the chest.
  auto furnish = [&](const char* name, Vector3 at, Vector3 size, Tile top, Tile side) {
    GameObject& box = MakeBox(e, name, at, size, Color::white(), {.collider = false});
    TiledLook(box, size, top, side, side, 1.0f, side);
    return &box;
  };
  furnish("Floor", {0, -0.5f, 2}, {12, 1, 12}, Tile::Wood, Tile::Wood);
  furnish("BackWall", {0, 3, 6}, {12, 7, 1}, Tile::Plaster, Tile::Plaster);
  furnish("SideWallL", {-6, 3, 2}, {1, 7, 12}, Tile::Plaster, Tile::Plaster);
  furnish("SideWallR", {6, 3, 2}, {1, 7, 12}, Tile::Plaster, Tile::Plaster);
  furnish("Beam", {0, 5.2f, 5.3f}, {12, 0.4f, 0.4f}, Tile::Wood, Tile::Wood);
  furnish("WindowFrame", {-3, 3.5f, 5.45f}, {2.5f, 1.9f, 0.2f}, Tile::Wood, Tile::Wood);
  GameObject& window =
      MakeBox(e, "Window", {-3, 3.5f, 5.3f}, {2.2f, 1.6f, 0.2f}, {0.6f, 0.82f, 1, 1}, {.collider = false});
  if (GameObject* glass = LookOf(window)) GlowLook(*glass, {0.62f, 0.82f, 1, 1});
  furnish("Bed", {3.6f, 0.3f, 4}, {2.6f, 0.6f, 1.6f}, Tile::Wood, Tile::Wood);
  MakeBox(e, "Blanket", {3.9f, 0.7f, 4}, {2.0f, 0.2f, 1.65f}, {0.75f, 0.25f, 0.25f, 1}, {.collider = false});
  MakeBox(e, "Pillow", {2.7f, 0.75f, 4}, {0.6f, 0.25f, 1.2f}, {0.95f, 0.93f, 0.88f, 1}, {.collider = false});
  furnish("Chest", {-4, 0.45f, 4.5f}, {1.4f, 0.9f, 0.9f}, Tile::Crate, Tile::Crate);
  furnish("TableTop", {-2.6f, 1.0f, 1.8f}, {1.8f, 0.15f, 1.1f}, Tile::Wood, Tile::Wood);
  for (int i = 0; i < 4; ++i)
    furnish("TableLeg", {-2.6f + (i % 2 ? 0.75f : -0.75f), 0.45f, 1.8f + (i / 2 ? 0.4f : -0.4f)}, {0.12f, 0.9f, 0.12f},
            Tile::Wood, Tile::Wood);
  furnish("Stool", {-1.4f, 0.3f, 1.4f}, {0.5f, 0.6f, 0.5f}, Tile::Wood, Tile::Wood);
  furnish("Shelf", {2.0f, 2.6f, 5.35f}, {2.2f, 0.12f, 0.5f}, Tile::Wood, Tile::Wood);
  MakeBox(e, "Book1", {1.4f, 2.9f, 5.35f}, {0.15f, 0.5f, 0.35f}, {0.3f, 0.4f, 0.75f, 1}, {.collider = false});
  MakeBox(e, "Book2", {1.6f, 2.88f, 5.35f}, {0.15f, 0.45f, 0.35f}, {0.75f, 0.6f, 0.2f, 1}, {.collider = false});
  MakeBox(e, "Pot", {2.6f, 2.85f, 5.35f}, {0.4f, 0.4f, 0.4f}, {0.7f, 0.4f, 0.25f, 1}, {.collider = false});
  GameObject& lamp =
      MakeBox(e, "Lamp", {-2.6f, 1.35f, 1.9f}, {0.35f, 0.5f, 0.35f}, {1, 0.85f, 0.5f, 1}, {.collider = false});
  if (GameObject* glow = LookOf(lamp)) GlowLook(*glow, {1, 0.86f, 0.5f, 1});
  // Warm light through the window; the room's shadows fall away from it.
  RenderSettings& rs = GetRenderSettings();
  rs.ambientLight = {0.52f, 0.46f, 0.42f, 1};
  for (Light* l : e.FindObjectsOfType<Light>(true)) {
    l->shadows = LightShadows::Soft;
    l->color = {1.0f, 0.9f, 0.75f, 1};
    l->transform().SetEulerAngles({40, 30, 0});
  }

  // The equipped character stands in the middle of the room.
  GameObject& spawn = e.CreateObject("SpawnPoint");
  spawn.transform().SetPosition({0, 1.0f, 1.0f});
  spawn.transform().SetEulerAngles({0, 0, 0});
  auto& select = e.CreateObject("CharacterSelect").AddComponent<CharacterSelect>();
  select.spawnpoint = &spawn.transform();
  for (int k = 0; k < CampaignAssets::kCharacterCount; ++k) *select.CharTemplate(k) = CharacterModelTemplate(k);

  GameObject& ui = MakeScreenCanvas(e, "HubCanvas");
  auto& nav = ui.AddComponent<LoadNewScene>();
  Ref<LoadNewScene> n(&nav);
  MakePlateLabel(e, ui, "Title", "Home", Anchor::Top(), {0, -24}, 60, {1, 0.88f, 0.45f, 1});
  GameObject& moneyBox = MakePanel(e, ui, "MoneyBox", Anchor::TopLeft(), {20, -20}, {300, 60}, {0, 0, 0, 0.5f});
  MakeLabel(e, moneyBox, "Caption", "Gold", Anchor::Fill(), {-70, 0}, {-160, 0}, 26, {1, 0.85f, 0.3f, 1});
  Text& money = MakeLabel(e, moneyBox, "Money", "0", Anchor::Fill(), {60, 0}, {-140, 0}, 30);
  moneyBox.AddComponent<MoneyUpdate>().Money = &money;

  GameObject& menu = MakeChild(e, ui, "Menu", {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}}, {-40, 0}, {420, 560});
  // The continue screen: SceneLoader starts on the first press anywhere (or
  // Return, a pad's A).
  GameObject& cont = MakePanel(e, ui, "ContinueScreen", Anchor::Fill(), {0, 0}, {0, 0}, {0, 0, 0, 0.78f});
  Text& contText = MakeLabel(e, cont, "LoadingText", "Tap anywhere to continue the campaign", Anchor::Centre(), {0, 0},
                             {1000, 70}, 44);
  cont.AddComponent<ContinueLoader>().loadingText = &contText;
  cont.SetActive(false);
  Ref<GameObject> contRef(&cont), menuRef(&menu);

  const float w = 400, h = 74, gap = 92;
  Button& play = MakeButton(e, menu, "Continue", "Continue", Anchor::Top(), {0, 0}, {w, h}, [contRef, menuRef] {
    // The menu goes, so the press that starts the load lands on no button.
    if (menuRef) menuRef->SetActive(false);
    if (contRef) contRef->SetActive(true);
  });
  Button& levels = MakeButton(e, menu, "Levels", "Levels", Anchor::Top(), {0, -gap}, {w, h}, [n] {
    if (n) n->Tolevelselect();
  });
  Button& shop = MakeButton(e, menu, "UpgradeRoom", "Upgrade room", Anchor::Top(), {0, -2 * gap}, {w, h}, [n] {
    if (n) n->UpgradeRoom();
  });
  Button& world = MakeButton(e, menu, "Sandbox", "Sandbox world", Anchor::Top(), {0, -3 * gap}, {w, h}, [n] {
    if (n) n->LoadAnyScene("Worlds");
  });
  Button& title = MakeButton(e, menu, "Title", "Title screen", Anchor::Top(), {0, -4 * gap}, {w, h}, [n] {
    if (n) n->LoadAnyScene("Title");
  });
  AddMenuKeys(ui, {&play, &levels, &shop, &world, &title});
  e.EndConstruction();
}

}  // namespace bh::content
