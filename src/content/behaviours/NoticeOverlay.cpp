#include "content/behaviours/NoticeOverlay.h"

#include <algorithm>

#include "content/behaviours/MenuKeys.h"
#include "content/behaviours/Ui.h"

namespace bh::content {

namespace {
constexpr int kOverlayOrder = 1000;  // above every scene's canvas
}

void NoticeOverlay::Update() {
  const Notice* current = Notices(gameObject().engine()).Current();
  const uint64_t want = current ? current->id : 0;
  if (want != shownId_) {
    Hide();
    if (current) Show(*current);
  }
  // Readable on any screen: the scale every scene uses, a 1000-pixel short side.
  if (GameObject* canvas = box_.get()) {
    const Screen& screen = gameObject().engine().screen;
    const int shorter = std::min(screen.width, screen.height);
    if (auto* scaler = canvas->GetComponent<CanvasScaler>(); scaler && shorter > 0)
      scaler->scaleFactor = float(shorter) / 1000.0f;
  }
}

void NoticeOverlay::LateUpdate() {
  // The notice needs the pointer whatever the scene below wants of it.
  if (!shownId_) return;
  InputState& in = gameObject().engine().input;
  in.cursorVisible = true;
  in.cursorLockState = CursorLockMode::None;
}

void NoticeOverlay::Hide() {
  if (GameObject* box = box_.get()) gameObject().engine().Destroy(*box);
  box_.reset();
  shownId_ = 0;
}

void NoticeOverlay::Show(const Notice& notice) {
  Engine& e = gameObject().engine();
  shownId_ = notice.id;
  // The canvas lives only while a notice shows: a scene's UIScaleCorrection
  // takes the first canvas scaler it finds, which must be its own.
  GameObject& canvas = MakeCanvas(e, "NoticeCanvas", kOverlayOrder);
  e.DontDestroyOnLoad(canvas);
  box_.reset(&canvas);
  // A dim layer over the whole screen, so the scene below reads as waiting.
  GameObject& shade = MakePanel(e, canvas, "Shade", Anchor::Fill(), {0, 0}, {0, 0}, {0, 0, 0, 0.6f});
  GameObject& box = MakePanel(e, shade, "Box", Anchor::Centre(), {0, 0}, {1100, 420}, {0.09f, 0.1f, 0.15f, 0.96f});
  MakeLabel(e, box, "Title", notice.title, Anchor::Top(), {0, -30}, {1040, 60}, 40, {1, 0.82f, 0.45f, 1});
  MakeLabel(e, box, "Text", notice.text, Anchor::Top(), {0, -100}, {1020, 190}, 26, Color::white(),
            TextAnchor::UpperCenter);
  std::vector<std::string> labels = notice.choices;
  if (labels.empty()) labels = {"OK"};
  auto& keys = box.AddComponent<MenuKeys>();
  keys.aboveNotices = true;
  const float width = labels.size() > 1 ? 420.0f : 300.0f;
  const float step = width + 40.0f;
  const float first = -step * float(labels.size() - 1) / 2.0f;
  const uint64_t id = notice.id;
  for (size_t i = 0; i < labels.size(); ++i) {
    NoticeBoard* board = &Notices(e);
    const int index = int(i);
    Button& b = MakeButton(e, box, "Choice" + std::to_string(i), labels[i], Anchor::Bottom(),
                           {first + step * float(i), 40}, {width, 80}, [this, board, id, index] {
                             // A click that lands after the notice was answered
                             // (two in one frame) answers nothing.
                             if (!board->Current() || board->Current()->id != id) return;
                             answeredFrame_ = gameObject().engine().frameCount();
                             board->Choose(index);
                           });
    keys.buttons.push_back(&b);
  }
  keys.focus = 0;
}

std::vector<Button*> NoticeOverlay::Buttons() const {
  std::vector<Button*> out;
  if (GameObject* box = box_.get())
    for (Button* b : box->GetComponentsInChildren<Button>()) out.push_back(b);
  return out;
}

bool NoticeHoldsKeys(Engine& engine) {
  if (!Notices(engine).empty()) return true;
  const NoticeOverlay* overlay = engine.FindObjectOfType<NoticeOverlay>();
  return overlay && overlay->answeredFrame() == engine.frameCount();
}

NoticeOverlay& InstallNoticeOverlay(Engine& engine) {
  if (auto* existing = engine.FindObjectOfType<NoticeOverlay>()) return *existing;
  GameObject& o = engine.CreateObject("NoticeOverlay");
  engine.DontDestroyOnLoad(o);
  return o.AddComponent<NoticeOverlay>();
}

}  // namespace bh::content
