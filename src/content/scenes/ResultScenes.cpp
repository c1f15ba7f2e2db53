// The result screens. "Win": the rewards of Prize, doubled once through a
// reward video, collected into the store on the way back to the hub
// (WinControl raises "LEVEL"). "GameOver": try the campaign's level again or
// go home.
#include <algorithm>
#include <cmath>

#include "ads/AdsMgr.h"
#include "campaign/CharacterSelect.h"
#include "campaign/Prize.h"
#include "content/assets/CampaignAssets.h"
#include "content/behaviours/CampaignAudio.h"
#include "content/behaviours/LevelFeedback.h"
#include "content/behaviours/RewardCountUp.h"
#include "content/scenes/LevelLook.h"
#include "content/scenes/SceneCommon.h"
#include "content/scenes/Scenes.h"
#include "flow/LoadNewScene.h"
#include "flow/WinControl.h"

namespace bh::content {

namespace {

// A stored time in whole seconds. The store hands back whatever the file
// holds: a value no timer gives (not a number, infinite, beyond any level's
// clock) is said once in the log and shown as 0 rather than turned into an
// integer it cannot be.
int StoredSeconds(const std::string& key, float fallback) {
  const float v = Prefs().GetFloat(key, fallback);
  if (std::isfinite(v) && std::fabs(v) <= 1.0e6f) return int(std::ceil(v));
  GameLog().Error("The stored time \"" + key + "\" is " + std::to_string(v) + ", which no level gives; shown as 0");
  return 0;
}

}  // namespace

void AskToDouble(Prize& prize) {
  Ref<Prize> p(&prize);
  // Doubled when the video has been watched to the end; a closed or failed
  // video leaves the rewards as they are.
  if (AdsMgr* ads = AdsMgr::ins.get()) {
    ads->RequestRewardVideoAd([p] {
      if (p) p->Double();
    });
    return;
  }
  // A build without the publisher layer has no videos to show.
  prize.Double();
}

void BuildWinScene(Engine& e) {
  e.BeginConstruction();
  AddCampaignBasics(e, "resultMusic");
  MakeCamera(e, "Main Camera", {0, 1.6f, -5.5f}, {8, 0, 0}, {0.25f, 0.4f, 0.3f, 1});
  SurfaceLook(MakeBox(e, "Podium", {1.2f, -0.25f, 0}, {2.4f, 0.5f, 2.4f}, Color::white()), Surface::Grass,
              {2.4f, 0.5f, 2.4f});
  // Out in the open under the sun, the celebration's own sky.
  OutdoorLight(e, {0.72f, 0.86f, 0.72f, 1}, {0.3f, 0.55f, 0.85f, 1}, 0.02f, {0.55f, 0.55f, 0.6f, 1});
  // The equipped character on the podium.
  GameObject& spawn = e.CreateObject("SpawnPoint");
  spawn.transform().SetPosition({1.2f, 1.0f, 0});
  spawn.transform().SetEulerAngles({0, -20, 0});
  auto& select = e.CreateObject("CharacterSelect").AddComponent<CharacterSelect>();
  select.spawnpoint = &spawn.transform();
  for (int k = 0; k < CampaignAssets::kCharacterCount; ++k) *select.CharTemplate(k) = CharacterModelTemplate(k);

  GameObject& ui = MakeScreenCanvas(e, "WinCanvas");
  MakePlateLabel(e, ui, "Title", "Level complete!", Anchor::Top(), {0, -30}, 72, {1, 0.88f, 0.45f, 1});
  // What the level just gave: its stars and the time that was left.
  const int won = Prefs().GetInt(kWinLevelKey, 0);
  if (won >= 1 && won <= CampaignAssets::kMapLevels) {
    const int stars = std::clamp(Prefs().GetInt(kWinStarsKey, 1), 1, 3);
    const int left = StoredSeconds(kWinTimeLeftKey, 0);
    const LevelSettings& pics = Campaign().levelPictures[size_t(won - 1)];
    const std::shared_ptr<Sprite> strip = stars == 3 ? pics.ThreeStars : stars == 2 ? pics.TwoStars : pics.OneStar;
    GameObject& starImg = MakeChild(e, ui, "Stars", Anchor::Top(), {0, -140}, {288, 96});
    starImg.AddComponent<Image>().sprite = strip;
    const int best = StoredSeconds(BestTimeLeftKey(won), float(left));
    MakeLabel(e, ui, "Result",
              "Level " + std::to_string(won) + ": " + std::to_string(stars) + (stars == 1 ? " star" : " stars") + ", " +
                  std::to_string(left) + " s left" +
                  (best > left ? "  (best " + std::to_string(best) + " s)" : "  - your best!"),
              Anchor::Top(), {0, -250}, {1000, 50}, 34);
  }
  GameObject& box =
      MakePanel(e, ui, "Rewards", {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}}, {60, 40}, {460, 240}, {0, 0, 0, 0.55f});
  MakeLabel(e, box, "GoldCaption", "Gold", Anchor::Top(), {-110, -40}, {200, 60}, 36, {1, 0.85f, 0.3f, 1});
  Text& gold = MakeLabel(e, box, "GoldNumber", "0", Anchor::Top(), {110, -40}, {200, 60}, 44);
  MakeLabel(e, box, "SoulCaption", "Souls", Anchor::Top(), {-110, -130}, {200, 60}, 36, {0.88f, 0.88f, 1, 1});
  Text& soul = MakeLabel(e, box, "SoulNumber", "0", Anchor::Top(), {110, -130}, {200, 60}, 44);
  // What is shown is the screen's own counters, running up to the rewards;
  // Prize writes its exact numbers into its widgets underneath, unseen.
  Text& goldCount = MakeLabel(e, box, "GoldCount", "0", Anchor::Top(), {110, -40}, {200, 60}, 44);
  Text& soulCount = MakeLabel(e, box, "SoulCount", "0", Anchor::Top(), {110, -130}, {200, 60}, 44);
  gold.gameObject().SetActive(false);
  soul.gameObject().SetActive(false);

  auto& prize = ui.AddComponent<Prize>();
  prize.goldnumber = &gold;
  prize.soulnumber = &soul;
  auto& counter = ui.AddComponent<RewardCountUp>();
  counter.prize = &prize;
  counter.gold = &goldCount;
  counter.soul = &soulCount;
  auto& win = ui.AddComponent<WinControl>();
  Ref<Prize> p(&prize);
  Ref<WinControl> w(&win);

  Button& twice =
      MakeButton(e, ui, "Double", "Double it (watch a video)", Anchor::Bottom(), {-260, 80}, {460, 80}, [p] {
        if (p) AskToDouble(*p);
      });
  Ref<Button> twiceRef(&twice);
  Button& collect = MakeButton(e, ui, "Collect", "Collect", Anchor::Bottom(), {260, 80}, {360, 80}, {});
  Ref<Button> collectRef(&collect);
  collect.onClick = [p, w, collectRef, twiceRef] {
    // Paid once: the scene changes at the end of this frame.
    if (collectRef) collectRef->interactable = false;
    if (twiceRef) twiceRef->interactable = false;
    if (p) p->Save();
    if (w) w->Tolevelselect();
  };
  AddMenuKeys(ui, {&twice, &collect});
  e.EndConstruction();
}

void BuildGameOverScene(Engine& e) {
  e.BeginConstruction();
  AddCampaignBasics(e, "resultMusic");
  if (CampaignAudio* audio = e.FindObjectOfType<CampaignAudio>()) audio->stinger = "lose";
  // Why, drawn: the character before the exit door still barred, over the
  // lava at dusk; a clock stopped at twelve when the time ran out, a white
  // flag when the player gave up.
  const std::string why = Prefs().GetString(kLossReasonKey, "");
  const bool gaveUp = why == "You gave up.";
  MakeCamera(e, "Main Camera", {0, 1.9f, -6.5f}, {10, 0, 0}, {0.18f, 0.06f, 0.07f, 1});
  OutdoorLight(e, {0.55f, 0.25f, 0.2f, 1}, {0.12f, 0.06f, 0.14f, 1}, 0.03f, {0.45f, 0.32f, 0.32f, 1});
  for (Light* l : e.FindObjectsOfType<Light>(true)) {
    l->color = {1, 0.6f, 0.45f, 1};
    l->intensity = 0.8f;
  }
  GameObject& lava = MakeBox(e, "Lava", {0, -2.5f, 8}, {400, 1, 400}, Color::white(), {.collider = false});
  LavaLook(lava);
  SurfaceLook(MakeBox(e, "Ledge", {0, -0.5f, 1.5f}, {7, 1, 5}, Color::white()), Surface::Stone, {7, 1, 5});
  const Color frame{0.45f, 0.3f, 0.18f, 1};
  const Vector3 d{0, 0, 3.4f};
  MakeBox(e, "DoorPostL", d + Vector3{-1.8f, 1.5f, 0}, {0.4f, 3, 0.4f}, frame);
  MakeBox(e, "DoorPostR", d + Vector3{1.8f, 1.5f, 0}, {0.4f, 3, 0.4f}, frame);
  MakeBox(e, "DoorLintel", d + Vector3{0, 3.2f, 0}, {4, 0.4f, 0.4f}, frame);
  GateLook(MakeBox(e, "DoorGate", d + Vector3{0, 1.5f, 0}, {3.2f, 3, 0.3f}, Color::white()));
  if (gaveUp) {
    MakeBox(e, "FlagPole", {2.6f, 1.2f, 1.2f}, {0.08f, 2.4f, 0.08f}, {0.85f, 0.85f, 0.8f, 1}, {.collider = false});
    MakeBox(e, "Flag", {2.95f, 2.1f, 1.2f}, {0.7f, 0.45f, 0.04f}, {0.97f, 0.97f, 0.95f, 1}, {.collider = false});
  } else {
    // A clock on a post beside the door, both hands at twelve.
    const Vector3 c{-2.9f, 1.9f, 2.6f};
    MakeBox(e, "ClockPost", {-2.9f, 0.6f, 2.65f}, {0.15f, 1.2f, 0.15f}, {0.2f, 0.12f, 0.1f, 1}, {.collider = false});
    GameObject& face = MakeBox(e, "ClockFace", c + Vector3{0, 0, -0.1f}, {1.2f, 1.2f, 0.1f}, {}, {.collider = false});
    if (GameObject* look = LookOf(face)) GlowLook(*look, {1, 0.92f, 0.75f, 1});
    MakeBox(e, "ClockRim", c + Vector3{0, 0, -0.05f}, {1.4f, 1.4f, 0.1f}, {0.2f, 0.12f, 0.1f, 1}, {.collider = false});
    MakeBox(e, "ClockHour", c + Vector3{0, 0.15f, -0.2f}, {0.09f, 0.32f, 0.05f}, {0.1f, 0.05f, 0.05f, 1},
            {.collider = false});
    MakeBox(e, "ClockMinute", c + Vector3{0, 0.22f, -0.22f}, {0.05f, 0.46f, 0.05f}, {0.6f, 0.08f, 0.06f, 1},
            {.collider = false});
  }
  GameObject& spawn = e.CreateObject("SpawnPoint");
  spawn.transform().SetPosition({-0.6f, 1.0f, 1.2f});
  spawn.transform().SetEulerAngles({0, 200, 0});
  auto& select = e.CreateObject("CharacterSelect").AddComponent<CharacterSelect>();
  select.spawnpoint = &spawn.transform();
  for (int k = 0; k < CampaignAssets::kCharacterCount; ++k) *select.CharTemplate(k) = CharacterModelTemplate(k);

  GameObject& ui = MakeScreenCanvas(e, "GameOverCanvas");
  MakePanel(e, ui, "TopShade", {{0, 1}, {1, 1}, {0.5f, 1}}, {0, 0}, {0, 300}, {0, 0, 0, 0.7f});
  MakeLabel(e, ui, "Title", "Game Over", Anchor::Top(), {0, -30}, {900, 120}, 96, {1, 0.5f, 0.45f, 1});
  // The timer is the one way to get here without a reason.
  MakeLabel(e, ui, "Subtitle", why.empty() ? "The time ran out before you reached the door." : why, Anchor::Top(),
            {0, -150}, {1100, 50}, 34);
  const int level = Prefs().GetInt(kLossLevelKey, 0);
  if (level >= 1 && level <= CampaignAssets::kMapLevels) {
    const int left = StoredSeconds(kLossTimeLeftKey, 0);
    const std::string bestKey = BestTimeLeftKey(level);
    const std::string best =
        Prefs().HasKey(bestKey) ? "best win: " + std::to_string(StoredSeconds(bestKey, 0)) + " s left" : "not won yet";
    MakeLabel(e, ui, "Times", "Level " + std::to_string(level) + ": " + std::to_string(left) + " s left   -   " + best,
              Anchor::Top(), {0, -205}, {1100, 44}, 28, {1, 0.85f, 0.7f, 1});
  }
  auto& nav = ui.AddComponent<LoadNewScene>();
  Ref<LoadNewScene> n(&nav);
  Button& retry = MakeButton(e, ui, "Retry", "Try again", Anchor::Bottom(), {-220, 70}, {380, 80}, [n] {
    // The campaign's current level: the one the hub's continue opens.
    // An edited store may hold any number; only LV1 to LV4 exist.
    int level = std::clamp(Prefs().GetInt("LEVEL", 1), 1, WinControl::kLastLevel);
    if (n) n->LoadAnyScene("LV" + std::to_string(level));
  });
  Button& home = MakeButton(e, ui, "Home", "Home", Anchor::Bottom(), {220, 70}, {380, 80}, [n] {
    if (n) n->LoadAnyScene("MyHome");
  });
  AddMenuKeys(ui, {&retry, &home});
  e.EndConstruction();
}

}  // namespace bh::content
