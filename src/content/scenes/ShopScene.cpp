// "Shop", the upgrade room: gold buys health and stamina, souls buy the 21
// other characters, and any unlocked character can be equipped. Every
// character has a card with its preview; a locked card shows a padlock and
// its price, an owned one reads "UNLOCKED" and offers no unlock button.
#include "campaign/CharacterChoose.h"
#include "campaign/StatusControl.h"
#include "content/assets/CampaignAssets.h"
#include "content/behaviours/FitCanvasWidth.h"
#include "content/behaviours/MenuKeys.h"
#include "content/behaviours/ShopCards.h"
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
  // The room shrinks to fit narrow windows (to 0.45 at 800 x 600): its text
  // is no smaller than this, so it stays 12 px there.
  constexpr int kSmallest = 27;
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
    MakeLabel(e, box, "Caption", stats[i].caption, Anchor::Fill(), {-70, 0}, {-150, 0}, kSmallest, stats[i].color);
    status.*(stats[i].field) = &MakeLabel(e, box, "Value", "", Anchor::Fill(), {75, 0}, {-160, 0}, 30);
  }
  auto& cards = ui.AddComponent<ShopCards>();
  Ref<ShopCards> cs(&cards);
  // A purchase button tells the player how it went; `op` is the shop's own
  // operation, which alone decides whether the purchase happens.
  auto buyButton = [&](GameObject& parent, const std::string& name, const std::string& label, Anchor at, Vector2 pos,
                       Vector2 size, const std::function<void()>& op, const char* currency, const char* refusal,
                       int fontSize) -> Button& {
    Button& b = MakeButton(e, parent, name, label, at, pos, size, nullptr, fontSize);
    Ref<Button> self(&b);
    b.onClick = WithClick([cs, self, op, currency, refusal] {
      if (cs && self) cs->Buy(op, currency, refusal, *self);
    });
    return b;
  };
  Button& hp = buyButton(
      ui, "HealthUp", "+10 health: 1000 gold", Anchor::Top(), {-540, -185}, {420, 56},
      [st] {
        if (st) st->HPUP();
      },
      "MONEY", "Not enough gold", kSmallest);
  Button& power = buyButton(
      ui, "StaminaUp", "+10 stamina: 1000 gold", Anchor::Top(), {-90, -185}, {420, 56},
      [st] {
        if (st) st->PowerUP();
      },
      "MONEY", "Not enough gold", kSmallest);
  Button& home = MakeButton(
      e, ui, "Home", "Home", Anchor::Top(), {300, -185}, {200, 56},
      [n] {
        if (n) n->LoadAnyScene("MyHome");
      },
      kSmallest);
  Button& plain = MakeButton(
      e, ui, "DefaultLook", "Wear Rook", Anchor::Top(), {560, -185}, {260, 56},
      [ch] {
        // Character 0 is everyone's own: equipping it needs no unlock.
        if (ch) ch->Choose(0);
      },
      kSmallest);
  cards.message = &MakeLabel(e, ui, "Message", "", Anchor::Top(), {0, -250}, {900, 44}, 32, {1, 0.45f, 0.4f, 1});
  std::vector<Button*> keys = {&hp, &power, &home, &plain};

  const float cardW = 150, cardH = 320, step = 158;
  const Color soulColour{0.7f, 0.7f, 1, 1};
  const Color gold{1, 0.85f, 0.35f, 1};
  for (int k = 0; k < CampaignAssets::kCharacterCount; ++k) {
    int col = k % 11, row = k / 11;
    // Hung from the top under the buttons, so a shrunk room keeps together.
    Vector2 at{-5 * step + col * step, -300 - row * (cardH + 16)};
    GameObject& card =
        MakePanel(e, ui, "Card" + std::to_string(k), Anchor::Top(), at, {cardW, cardH}, {0.08f, 0.08f, 0.12f, 0.9f});
    GameObject& pic = MakeChild(e, card, "Preview", Anchor::Top(), {0, -8}, {96, 132});
    pic.AddComponent<Image>().sprite = a.characters[size_t(k)].preview;
    MakeLabel(e, card, "Name", a.characters[size_t(k)].name, Anchor::Top(), {0, -142}, {cardW, 32}, kSmallest);
    ShopCards::Card entry;
    entry.character = k;
    if (k >= 1) {
      // The price until bought, in the souls' colour beside the padlock (the
      // word would not fit at a readable size); StatusControl writes
      // "UNLOCKED" over it.
      Text& price = MakeLabel(e, card, "Status", std::to_string(StatusControl::Price(k)), Anchor::Bottom(), {12, 106},
                              {cardW - 34, 34}, kSmallest, soulColour);
      *status.AxeLabel(k) = &price;
      GameObject& lock = MakeChild(e, card, "Padlock", Anchor::Bottom(), {-58, 109}, {24, 28});
      lock.AddComponent<Image>().sprite = a.padlock;
      entry.padlock = &lock;
      Button& unlock = buyButton(
          card, "Unlock", "Unlock", Anchor::Bottom(), {0, 58}, {cardW - 10, 44},
          [st, k] {
            if (st) st->Unlock(k);
          },
          "SOUL", "Not enough souls", kSmallest);
      entry.unlockButton = &unlock.gameObject();
      keys.push_back(&unlock);
    } else {
      MakeLabel(e, card, "Status", "UNLOCKED", Anchor::Bottom(), {0, 106}, {cardW - 10, 34}, kSmallest, gold);
    }
    Button& equip = MakeButton(
        e, card, "Equip", "EQUIP", Anchor::Bottom(), {0, 8}, {cardW - 10, 44},
        [st, k] {
          if (st) st->Choose(k);
        },
        kSmallest);
    *status.EquipLabel(k) = ButtonLabel(equip);
    entry.equip = &equip;
    cards.cards.push_back(entry);
    keys.push_back(&equip);
  }
  AddMenuKeys(ui, keys);
  // Digits for the four buttons along the top; the cards' small buttons are
  // reached by Tab and the arrows (and by pointer and touch).
  ui.GetComponent<MenuKeys>()->digitButtons = 4;
  e.EndConstruction();
}

}  // namespace bh::content
