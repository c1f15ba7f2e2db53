// "Worlds": the player's sandbox worlds, between the hub and the sandbox.
// Each row: a top-down picture of the world, its name, seed and when it was
// last played, and Play, Rename and Delete. Create, rename and delete each
// open a small panel over the list; delete asks before it removes anything.
#include "content/behaviours/TextField.h"
#include "content/behaviours/Ui.h"
#include "content/behaviours/WorldListMenu.h"
#include "content/scenes/LevelLook.h"
#include "content/scenes/SceneCommon.h"
#include "content/scenes/Scenes.h"

namespace bh::content {

namespace {

// Sets both the number of row objects built and the height of the list. The rows are made once
// here and handed to the menu through menu.rows.
constexpr int kRows = 5;
const Color kRowColour{0.12f, 0.14f, 0.17f, 0.92f};
const Color kPanelColour{0.09f, 0.1f, 0.13f, 0.97f};
const Color kFieldColour{0.03f, 0.04f, 0.05f, 1};
const Color kGold{1, 0.88f, 0.45f, 1};

TextField& MakeField(Engine& e, GameObject& parent, const std::string& name, Vector2 pos, Vector2 size,
                     const std::string& placeholder, const Ref<WorldListMenu>& menu) {
  GameObject& box = MakePanel(e, parent, name, Anchor::Top(), pos, size, kFieldColour);
  Text& label =
      MakeLabel(e, box, "Text", "", Anchor::Fill(), {14, 0}, {-28, 0}, 30, Color::white(), TextAnchor::MiddleLeft);
  auto& field = box.AddComponent<TextField>();
  field.label = &label;
  field.placeholder = placeholder;
  Ref<TextField> f(&field);
  // A pad has no keys to type with: its A on the field brings up the
  // on-screen keyboard; a click or a tap only gives the field the focus.
  box.AddComponent<Button>().onClick = [f, menu] {
    if (!f) return;
    f->Focus();
    if (menu && f->gameObject().engine().input.lastDevice == InputDevice::Gamepad) menu->OpenKeyboard(f.get());
  };
  return field;
}

}  // namespace

void BuildWorldListScene(Engine& e) {
  e.BeginConstruction();
  // An interface screen: whatever sky the last scene set goes.
  PlainLight();
  MakeCamera(e, "Main Camera", {0, 0, -10}, {0, 0, 0}, {0.16f, 0.2f, 0.17f, 1});
  GameObject& ui = MakeScreenCanvas(e, "WorldsCanvas");
  auto& menu = ui.AddComponent<WorldListMenu>();
  Ref<WorldListMenu> m(&menu);

  MakeLabel(e, ui, "Title", "Worlds", Anchor::Top(), {0, -24}, {600, 80}, 60, kGold);
  Text& status = MakeLabel(e, ui, "Status", "", Anchor::Top(), {0, -100}, {1000, 40}, 24, {1, 0.55f, 0.45f, 1});
  menu.status = &status;

  std::vector<Button*> listButtons;
  Button* firstPlay = nullptr;
  GameObject& list = MakeChild(e, ui, "List", Anchor::Top(), {0, -140}, {1100, kRows * 128.0f});
  for (int i = 0; i < kRows; ++i) {
    GameObject& row = MakePanel(e, list, "Row" + std::to_string(i + 1), Anchor::Top(), {0, -128.0f * float(i)},
                                {1100, 116}, kRowColour);
    GameObject& pic = MakeChild(e, row, "Picture", {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}}, {10, 0}, {100, 100});
    auto& image = pic.AddComponent<Image>();
    Text& name = MakeLabel(e, row, "Name", "", {{0, 1}, {0, 1}, {0, 1}}, {130, -12}, {420, 50}, 34, Color::white(),
                           TextAnchor::MiddleLeft);
    Text& details = MakeLabel(e, row, "Details", "", {{0, 0}, {0, 0}, {0, 0}}, {130, 14}, {420, 40}, 22,
                              {0.8f, 0.84f, 0.8f, 1}, TextAnchor::MiddleLeft);
    // Gaps wide enough for each button's digit badge.
    const Anchor right{{1, 0.5f}, {1, 0.5f}, {1, 0.5f}};
    Button& play = MakeButton(e, row, "Play", "Play", right, {-374, 0}, {136, 64}, [m, i] {
      if (m) m->Open(i);
    });
    Button& renameButton = MakeButton(
        e, row, "Rename", "Rename", right, {-192, 0}, {136, 64},
        [m, i] {
          if (m) m->ShowRename(i);
        },
        24);
    Button& deleteButton = MakeButton(
        e, row, "Delete", "Delete", right, {-10, 0}, {136, 64},
        [m, i] {
          if (m) m->AskDelete(i);
        },
        24);
    menu.rows.push_back({&row, &image, &name, &details});
    listButtons.insert(listButtons.end(), {&play, &renameButton, &deleteButton});
    if (i == 0) firstPlay = &play;
  }
  GameObject& empty = MakeLabel(e, list, "Empty", "No worlds yet: create one to start.", Anchor::Top(), {0, -40},
                                {900, 60}, 32, {1, 1, 1, 0.7f})
                          .gameObject();
  menu.emptyNote = &empty;

  const Anchor bottom = Anchor::Bottom();
  Button& createButton = MakeButton(e, ui, "Create", "Create New World", bottom, {-130, 40}, {420, 72}, [m] {
    if (m) m->ShowCreate();
  });
  Button& backButton = MakeButton(e, ui, "Back", "Back", bottom, {210, 40}, {220, 72}, [m] {
    if (m) m->Back();
  });
  // Page turning, shown only when the worlds fill more than one page.
  GameObject& pages = MakeChild(e, ui, "Pages", bottom, {470, 40}, {240, 72});
  Button& prev = MakeButton(e, pages, "PrevPage", "<", {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}}, {0, 0}, {72, 72}, [m] {
    if (m) m->NextPage(-1);
  });
  menu.pageLabel = &MakeLabel(e, pages, "Page", "", Anchor::Centre(), {0, 0}, {96, 40}, 24);
  Button& nextPage = MakeButton(e, pages, "NextPage", ">", {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}}, {0, 0}, {72, 72}, [m] {
    if (m) m->NextPage(1);
  });
  menu.pageButtons = &pages;
  // The list's keys: the world played last (the top row) is where Return
  // goes first.
  GameObject& keysHost = MakeChild(e, ui, "ListKeys", Anchor::Fill(), {0, 0}, {0, 0});
  auto& listKeys = keysHost.AddComponent<MenuKeys>();
  listButtons.insert(listButtons.end(), {&createButton, &backButton, &prev, &nextPage});
  for (Button* b : listButtons) listKeys.buttons.emplace_back(b);
  listKeys.preferred = firstPlay;
  menu.listKeys = &listKeys;
  // A panel's keys, starting on its confirm button; digits wait while a
  // field takes the typing.
  // The fields come last in the focus order, where a pad's A on one opens
  // the on-screen keyboard; they take no digit.
  auto panelKeys = [](GameObject& panel, const std::vector<Button*>& buttons, Button& confirm,
                      const std::vector<TextField*>& fields) {
    auto& keys = panel.AddComponent<MenuKeys>();
    for (Button* b : buttons) keys.buttons.emplace_back(b);
    keys.digitButtons = int(buttons.size());
    for (TextField* f : fields) {
      keys.fields.emplace_back(f);
      keys.buttons.emplace_back(f->gameObject().GetComponent<Button>());
    }
    keys.preferred = &confirm;
  };

  // ---- create panel --------------------------------------------------------
  GameObject& create = MakePanel(e, ui, "CreatePanel", Anchor::Centre(), {0, 0}, {760, 470}, kPanelColour);
  MakeLabel(e, create, "Heading", "Create a World", Anchor::Top(), {0, -16}, {700, 60}, 44, kGold);
  MakeLabel(e, create, "NameCaption", "Name", Anchor::Top(), {-250, -100}, {200, 40}, 26, Color::white(),
            TextAnchor::MiddleLeft);
  menu.nameField = &MakeField(e, create, "NameField", {-110, -140}, {480, 64}, "New World", m);
  Button& drawName = MakeButton(e, create, "DrawName", "Random", Anchor::Top(), {250, -140}, {200, 64}, [m] {
    if (m) m->DrawName();
  });
  MakeLabel(e, create, "SeedCaption", "Seed (a number or any word; empty draws one)", Anchor::Top(), {0, -220},
            {700, 40}, 24, Color::white(), TextAnchor::MiddleLeft);
  menu.seedField = &MakeField(e, create, "SeedField", {-110, -260}, {480, 64}, "random", m);
  Button& drawSeed = MakeButton(e, create, "DrawSeed", "Draw", Anchor::Top(), {250, -260}, {200, 64}, [m] {
    if (m) m->DrawSeed();
  });
  menu.seedEcho = &MakeLabel(e, create, "SeedBecomes", "", Anchor::Top(), {0, -318}, {700, 34}, 24,
                             {1, 0.88f, 0.45f, 1}, TextAnchor::MiddleLeft);
  Button& confirmCreate = MakeButton(e, create, "ConfirmCreate", "Create", Anchor::Top(), {-150, -370}, {260, 68}, [m] {
    if (m) m->ConfirmCreate();
  });
  Button& cancelCreate = MakeButton(e, create, "CancelCreate", "Cancel", Anchor::Top(), {150, -370}, {260, 68}, [m] {
    if (m) m->ClosePanels();
  });
  menu.createPanel = &create;
  panelKeys(create, {&confirmCreate, &cancelCreate, &drawName, &drawSeed}, confirmCreate,
            {menu.nameField.get(), menu.seedField.get()});

  // ---- rename panel --------------------------------------------------------
  GameObject& rename = MakePanel(e, ui, "RenamePanel", Anchor::Centre(), {0, 0}, {760, 300}, kPanelColour);
  MakeLabel(e, rename, "Heading", "Rename World", Anchor::Top(), {0, -16}, {700, 60}, 44, kGold);
  menu.renameField = &MakeField(e, rename, "RenameField", {-110, -100}, {480, 64}, "New World", m);
  Button& renameDraw = MakeButton(e, rename, "DrawName", "Random", Anchor::Top(), {250, -100}, {200, 64}, [m] {
    if (m) m->DrawName();
  });
  Button& confirmRename = MakeButton(e, rename, "ConfirmRename", "Rename", Anchor::Top(), {-150, -200}, {260, 68}, [m] {
    if (m) m->ConfirmRename();
  });
  Button& cancelRename = MakeButton(e, rename, "CancelRename", "Cancel", Anchor::Top(), {150, -200}, {260, 68}, [m] {
    if (m) m->ClosePanels();
  });
  menu.renamePanel = &rename;
  panelKeys(rename, {&confirmRename, &cancelRename, &renameDraw}, confirmRename, {menu.renameField.get()});

  // ---- delete confirmation ---------------------------------------------------
  GameObject& del = MakePanel(e, ui, "DeletePanel", Anchor::Centre(), {0, 0}, {860, 260}, kPanelColour);
  menu.deleteQuestion = &MakeLabel(e, del, "Question", "", Anchor::Top(), {0, -30}, {820, 90}, 30);
  Button& confirmDelete = MakeButton(e, del, "ConfirmDelete", "Delete", Anchor::Top(), {-150, -160}, {260, 68}, [m] {
    if (m) m->ConfirmDelete();
  });
  Button& cancelDelete = MakeButton(e, del, "CancelDelete", "Cancel", Anchor::Top(), {150, -160}, {260, 68}, [m] {
    if (m) m->ClosePanels();
  });
  menu.deletePanel = &del;
  // Deleting cannot be undone: the focus starts on Cancel.
  panelKeys(del, {&cancelDelete, &confirmDelete}, cancelDelete, {});

  // ---- on-screen keyboard, over the panels --------------------------------------
  // Ten keys a row, so the d-pad walks a grid; the bottom row's wide keys
  // fill several places of it, so up and down land on the key drawn there.
  GameObject& board = MakePanel(e, ui, "KeyboardPanel", Anchor::Bottom(), {0, 16}, {1040, 500}, kPanelColour);
  menu.keyboardPanel = &board;
  menu.keyboardPreview = &MakeLabel(e, board, "Preview", "", Anchor::Top(), {0, -14}, {980, 56}, 34, Color::white());
  auto& boardKeys = board.AddComponent<MenuKeys>();
  boardKeys.numberKeys = false;  // the digits are keys to type here
  boardKeys.badges = false;
  boardKeys.columns = 10;
  const float pitchX = 100, pitchY = 80, keyW = 92, keyH = 72, left = -4.5f * pitchX, top = -90;
  const char* const keyRows[] = {"1234567890", "QWERTYUIOP", "ASDFGHJKL-", "ZXCVBNM'.!"};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 10; ++c) {
      const std::string ch(1, keyRows[r][c]);
      Button& key = MakeButton(e, board, "Key" + ch, ch, Anchor::Top(), {left + c * pitchX, top - r * pitchY},
                               {keyW, keyH}, [m, ch] {
                                 if (m) m->KeyboardType(ch);
                               });
      boardKeys.buttons.emplace_back(&key);
    }
  // Space under the first five columns, Delete under three, Done under two.
  const float bottomY = top - 4 * pitchY;
  auto wide = [&](const std::string& name, const std::string& label, int from, int span, std::function<void()> f) {
    Button& b = MakeButton(e, board, name, label, Anchor::Top(), {left + (from + (span - 1) / 2.0f) * pitchX, bottomY},
                           {span * pitchX - (pitchX - keyW), keyH}, std::move(f));
    for (int i = 0; i < span; ++i) boardKeys.buttons.emplace_back(&b);
  };
  wide("KeySpace", "Space", 0, 5, [m] {
    if (m) m->KeyboardType(" ");
  });
  wide("KeyDelete", "Delete", 5, 3, [m] {
    if (m) m->KeyboardType("\b");
  });
  wide("KeyDone", "Done", 8, 2, [m] {
    if (m) m->CloseKeyboard();
  });

  create.SetActive(false);
  rename.SetActive(false);
  del.SetActive(false);
  board.SetActive(false);
  e.EndConstruction();
}

}  // namespace bh::content
