// "Shop", the upgrade room: gold buys health and stamina, souls buy the 21
// other characters (their prices on the unlock buttons), and any unlocked
// character can be equipped. Every character has a card with its preview.
#include "campaign/CharacterChoose.h"
#include "campaign/StatusControl.h"
#include "content/behaviours/FitCanvasWidth.h"
#include "content/scenes/CampaignAssets.h"
#include "content/scenes/SceneCommon.h"
#include "content/scenes/Scenes.h"
#include "flow/LoadNewScene.h"

namespace bh::content {

void BuildShopScene(Engine& e) {
  const CampaignAssets& a = Campaign();
  e.BeginConstruction();
  AddCampaignBasics(e);
  MakeCamera(e, "Main Camera", {0, 0, -10}, {0, 0, 0}, {0.16f, 0.14f, 0.2f, 1});

  GameObject& ui = MakeScreenCanvas(e, "ShopCanvas");
  // Eleven cards across need about 16:9; narrower windows shrink the room.
  ui.AddComponent<FitCanvasWidth>().referenceWidth = 1770;
  MakePanel(e, ui, "Backdrop", Anchor::Fill(), {0, 0}, {0, 0}, {0.16f, 0.14f, 0.2f, 1});
  auto& status = ui.AddComponent<StatusControl>();
  Ref<StatusControl> st(&status);
  auto& chooser = ui.AddComponent<CharacterChoose>();
  Ref<CharacterChoose> ch(&chooser);
  auto& nav = ui.AddComponent<LoadNewScene>();
  Ref<LoadNewScene> n(&nav);

  MakeLabel(e, ui, "Title", "Upgrade room", Anchor::Top(), {0, -20}, {700, 70}, 52, {1, 0.88f, 0.45f, 1});
  struct Stat {
    const char* caption;
    Ref<Text> StatusControl::*field;
    Color color;
  };
  const Stat stats[] = {{"Health", &StatusControl::Health, {1, 0.5f, 0.5f, 1}},
                        {"Stamina", &StatusControl::Power, {0.5f, 0.9f, 0.6f, 1}},
                        {"Gold", &StatusControl::money, {1, 0.85f, 0.3f, 1}},
                        {"Souls", &StatusControl::soul, {0.7f, 0.7f, 1, 1}}};
  for (int i = 0; i < 4; ++i) {
    GameObject& box = MakePanel(e, ui, std::string(stats[i].caption) + "Box", Anchor::Top(), {-540.0f + i * 360, -110},
                                {330, 56}, {0, 0, 0, 0.45f});
    MakeLabel(e, box, "Caption", stats[i].caption, Anchor::Fill(), {-70, 0}, {-150, 0}, 26, stats[i].color);
    status.*(stats[i].field) = &MakeLabel(e, box, "Value", "", Anchor::Fill(), {75, 0}, {-160, 0}, 30);
  }
  Button& hp = MakeButton(
      e, ui, "HealthUp", "1  +10 health: 1000 gold", Anchor::Top(), {-540, -185}, {420, 56},
      [st] {
        if (st) st->HPUP();
      },
      24);
  Button& power = MakeButton(
      e, ui, "StaminaUp", "2  +10 stamina: 1000 gold", Anchor::Top(), {-90, -185}, {420, 56},
      [st] {
        if (st) st->PowerUP();
      },
      24);
  Button& home = MakeButton(
      e, ui, "Home", "3  Home", Anchor::Top(), {300, -185}, {200, 56},
      [n] {
        if (n) n->LoadAnyScene("MyHome");
      },
      24);
  Button& plain = MakeButton(
      e, ui, "DefaultLook", "4  Wear Rook", Anchor::Top(), {560, -185}, {260, 56},
      [ch] {
        // Character 0 is everyone's own: equipping it needs no unlock.
        if (ch) ch->Choose(0);
      },
      24);
  std::vector<Button*> keys = {&hp, &power, &home, &plain};

  const float cardW = 150, cardH = 320, step = 158;
  for (int k = 0; k < CampaignAssets::kCharacterCount; ++k) {
    int col = k % 11, row = k / 11;
    // Hung from the top under the buttons, so a shrunk room keeps together.
    Vector2 at{-5 * step + col * step, -300 - row * (cardH + 16)};
    GameObject& card =
        MakePanel(e, ui, "Card" + std::to_string(k), Anchor::Top(), at, {cardW, cardH}, {0.08f, 0.08f, 0.12f, 0.9f});
    GameObject& pic = MakeChild(e, card, "Preview", Anchor::Top(), {0, -8}, {106, 146});
    pic.AddComponent<Image>().sprite = a.characters[size_t(k)].preview;
    MakeLabel(e, card, "Name", a.characters[size_t(k)].name, Anchor::Top(), {0, -160}, {cardW, 32}, 24);
    if (k >= 1) {
      Button& unlock = MakeButton(
          e, card, "Unlock", std::to_string(StatusControl::Price(k)) + " souls", Anchor::Bottom(), {0, 58},
          {cardW - 10, 44},
          [st, k] {
            if (st) st->Unlock(k);
          },
          20);
      *status.AxeLabel(k) = ButtonLabel(unlock);
      keys.push_back(&unlock);
    } else {
      MakeLabel(e, card, "Owned", "yours", Anchor::Bottom(), {0, 58}, {cardW - 10, 44}, 20, {0.7f, 0.9f, 0.7f, 1});
    }
    Button& equip = MakeButton(
        e, card, "Equip", "EQUIP", Anchor::Bottom(), {0, 8}, {cardW - 10, 44},
        [st, k] {
          if (st) st->Choose(k);
        },
        20);
    *status.EquipLabel(k) = ButtonLabel(equip);
    keys.push_back(&equip);
  }
  AddMenuKeys(ui, keys);
  e.EndConstruction();
}

}  // namespace bh::content
