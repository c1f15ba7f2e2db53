// The story: "Story1" and "Story2", a few pages of text each. The last
// page's button moves on through SceneControl, which raises "Story": from
// the first story to the second, from the second to the level map.
#include <vector>

#include "content/assets/CampaignAssets.h"
#include "content/scenes/LevelLook.h"
#include "content/scenes/SceneCommon.h"
#include "content/scenes/Scenes.h"
#include "flow/SceneControl.h"

namespace bh::content {

namespace {

// Both story scenes are built here and differ only in their arguments. `story` picks the picture
// set, `next` names the scene that follows, and `heroA` and `heroB` index the campaign's
// characters, A standing on the left and B on the right. No index is checked here, so a new story
// needs a matching entry in each table.
void BuildStory(Engine& e, int story, const std::string& title, const std::vector<std::string>& pages,
                const std::string& next, Color sky, int heroA, int heroB) {
  e.BeginConstruction();
  AddCampaignBasics(e);
  MakeCamera(e, "Main Camera", {0, 1.6f, -6}, {6, 0, 0}, sky);
  SurfaceLook(MakeBox(e, "Ground", {0, -0.5f, 3}, {30, 1, 20}, Color::white()), Surface::Grass, {30, 1, 20});
  // The first colour is the sky mixed with 40% white: a red of 0.45 gives 0.45 * 0.6 + 0.4 = 0.67,
  // and 1 stays 1, so a sky within 0 to 1 keeps the result there too.
  OutdoorLight(e, {sky.r * 0.6f + 0.4f, sky.g * 0.6f + 0.4f, sky.b * 0.6f + 0.4f, 1}, sky, 0.03f,
               {0.5f, 0.5f, 0.56f, 1});
  const auto& chars = Campaign().characters;
  for (int i = 0; i < 2; ++i) {
    GameObject& c = e.CreateObject("Hero" + std::to_string(i));
    const CharacterModel& m = chars[size_t(i == 0 ? heroA : heroB)];
    c.transform().SetPosition({i == 0 ? -3.4f : 3.4f, 1.0f, 1.5f});
    c.transform().SetEulerAngles({0, i == 0 ? 25.0f : -25.0f, 0});
    c.AddComponent<MeshFilter>().mesh = m.mesh;
    c.AddComponent<MeshRenderer>().material = m.material;
  }

  GameObject& ui = MakeScreenCanvas(e, "StoryCanvas");
  auto& control = ui.AddComponent<SceneControl>();
  control.scene = next;
  // The button callbacks run after this function has returned, so they capture this reference by
  // value and test it before use.
  Ref<SceneControl> ctl(&control);
  // On a plate: the second story's peach sky is as light as the gold.
  MakePlateLabel(e, ui, "Title", title, Anchor::Top(), {0, -24}, 56, {1, 0.88f, 0.45f, 1});

  // Pages are all made in a first pass and buttons in a second, because each button needs a
  // reference to the page after its own.
  std::vector<Ref<GameObject>> pageRefs;
  std::vector<Button*> buttons;
  for (size_t i = 0; i < pages.size(); ++i) {
    GameObject& page = MakePanel(e, ui, "Page" + std::to_string(i + 1), Anchor::Bottom(), {0, 40}, {1100, 300},
                                 {0.05f, 0.05f, 0.08f, 0.82f});
    MakeLabel(e, page, "Text", pages[i], Anchor::Fill(), {0, 30}, {-60, -80}, 32, Color::white(),
              TextAnchor::UpperLeft);
    // The page's picture above it.
    const auto& pictures = Campaign().storyPictures[size_t(story)];
    // A story may have fewer pictures than pages; the pages beyond them show text alone.
    if (i < pictures.size()) {
      GameObject& pic = MakeChild(e, page, "Picture", Anchor::Top(), {0, 290}, {480, 240});
      pic.AddComponent<Image>().sprite = pictures[i];
    }
    pageRefs.emplace_back(&page);
    page.SetActive(i == 0);
  }
  for (size_t i = 0; i < pages.size(); ++i) {
    // With three pages, i = 2 is the last: its `after` stays empty and its button reads "Go on".
    bool last = i + 1 == pages.size();
    Ref<GameObject> here = pageRefs[i], after = last ? Ref<GameObject>() : pageRefs[i + 1];
    // The button is a child of its page, so hiding the page takes its button along and the next
    // page brings its own.
    Button& b = MakeButton(e, *pageRefs[i], "Next", last ? "Go on" : "Next", {{1, 0}, {1, 0}, {1, 0}}, {-20, 20},
                           {220, 60}, [ctl, here, after, last] {
                             if (last) {
                               if (ctl) ctl->LoadScene();
                               return;
                             }
                             if (here) here->SetActive(false);
                             if (after) after->SetActive(true);
                           });
    buttons.push_back(&b);
  }
  // One page shows at a time, so key 1 is always its own button.
  AddMenuKeys(ui, buttons);
  e.EndConstruction();
}

}  // namespace

void BuildStory1Scene(Engine& e) {
  // Adjacent literals join into one string, so this list holds three pages, not four; a comma
  // dropped between pages would silently merge them.
  BuildStory(e, 0, "The Fallen Haven",
             {"Long ago the island of Haven floated above the clouds, held up by four glowing block cores.",
              "One stormy night the cores were stolen, and Haven began to sink a little more every day.",
              "You wake up in your small house at the edge of the island. Somewhere beyond the hills, "
              "the first core is still shining."},
             "Story2", {0.45f, 0.5f, 0.7f, 1}, 0, 7);
}

void BuildStory2Scene(Engine& e) {
  // Two pages, each joined from two literals: one "Next", then "Go on" to the level map.
  BuildStory(e, 1, "The Four Doors",
             {"Each core lies behind an exit door, past pits and the guns of the thieves' towers. "
              "Smash their crates, dodge the bullets and reach the door before time runs out.",
              "Every level you finish pays gold and souls. Spend gold on health and stamina in the upgrade room, "
              "and souls on new heroes. Good luck!"},
             "SelectLevel", {0.9f, 0.6f, 0.45f, 1}, 3, 12);
}

}  // namespace bh::content
