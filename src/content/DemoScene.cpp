/*
 * Builds the demo scene in code: camera, sun, terrain, props, music and a small canvas, then ties
 * them together through DemoControl. The terrain's mesh and material, the sun's shadow setting and
 * the button's label text are left for SetMode to fill in. A click on the button moves to the next
 * mode and then spawns a burst over the marked grass block.
 */
#include "content/BuildList.h"
#include "content/DemoControl.h"
#include "content/assets/GameAssets.h"

namespace bh::content {

namespace {

// Anchors are fractions of the parent's rectangle. Equal anchors make size the real size; anchors
// from 0 to 1 with size 0 fill the parent.
RectTransform& AddRect(GameObject& o, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot, Vector2 pos, Vector2 size) {
  auto& rt = o.AddComponent<RectTransform>();
  rt.anchorMin = anchorMin;
  rt.anchorMax = anchorMax;
  rt.pivot = pivot;
  rt.SetAnchoredPosition(pos);
  rt.sizeDelta = size;
  return rt;
}

Template BurstTemplate() {
  Template t;
  t.name = "particles";
  // Only stores the recipe; the particle parts are added when it is called with an object.
  t.build = [](GameObject& o) { assets::BuildBlockBurst(o); };
  return t;
}

}  // namespace

void BuildDemoScene(Engine& engine) {
  const auto& a = assets::Assets();
  // Shade under the sun's shadow keeps some light, as daylight does.
  GetRenderSettings().ambientLight = {0.55f, 0.55f, 0.6f, 1};
  engine.BeginConstruction();

  GameObject& cam = engine.CreateObject("Main Camera");
  cam.tag = "MainCamera";
  cam.transform().localPosition = {8, 12, -13};
  cam.transform().SetLocalEulerAngles({34, 0, 0});
  cam.AddComponent<Camera>().farClipPlane = 200;
  // The effects start disabled, and SetMode enables them together in mode 2 only.
  for (const char* effect : {"bloom", "motionBlur", "ambientOcclusion"}) {
    auto& e = cam.AddComponent<CameraEffect>();
    e.effectName = effect;
    e.enabled = false;
  }

  GameObject& sunObj = engine.CreateObject("Sun");
  sunObj.transform().SetLocalEulerAngles({50, 160, 0});
  auto& sun = sunObj.AddComponent<Light>();

  GameObject& terrain = engine.CreateObject("Chunk");
  terrain.tag = "Chunk";
  auto& filter = terrain.AddComponent<MeshFilter>();
  auto& renderer = terrain.AddComponent<MeshRenderer>();

  // The dig reticle around one grass block, as the sandbox shows it.
  GameObject& ret = engine.CreateObject("retDel");
  // A block at (x, y, z) fills x to x+1, y to y+1 and z-1 to z, so this is the centre of grass
  // block (7, 2, 2). The scale of 1.02 lifts the reticle's faces just off the block's own, which
  // would otherwise flicker against them.
  ret.transform().localPosition = {7.5f, 2.5f, 1.5f};
  ret.transform().localScale = {1.02f, 1.02f, 1.02f};
  BuildPrimitive(*ret.AddComponent<MeshFilter>().mesh, PrimitiveShape::Cube);
  ret.AddComponent<MeshRenderer>().material = a.reticleMat;

  GameObject& sign = engine.CreateObject("Sign");
  sign.transform().localPosition = {2.5f, 4.5f, 1.5f};
  sign.transform().localScale = {1.5f, 1.5f, 1.5f};
  auto& sr = sign.AddComponent<SpriteRenderer>();
  // MakeBlockIcons starts its list at id 1, so index 29 there is block 30.
  sr.sprite = a.blockIcons[29];

  GameObject& music = engine.CreateObject("Music");
  auto& src = music.AddComponent<AudioSource>();
  src.clip = a.music;
  src.loop = true;
  src.volume = 0.3f;
  src.playOnAwake = true;

  GameObject& canvas = engine.CreateObject("Canvas");
  canvas.AddComponent<Canvas>();
  canvas.AddComponent<CanvasScaler>();
  AddRect(canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});

  GameObject& title = engine.CreateObject("Title");
  title.transform().SetParent(&canvas.transform(), false);
  // Hangs from the middle of the top edge, 20 units down.
  AddRect(title, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -20}, {640, 64});
  auto& titleText = title.AddComponent<Text>();
  titleText.text = "Blockhaven";
  titleText.fontSize = 44;

  GameObject& button = engine.CreateObject("ModeButton");
  button.transform().SetParent(&canvas.transform(), false);
  AddRect(button, {0, 0}, {0, 0}, {0, 0}, {20, 20}, {240, 64});
  auto& img = button.AddComponent<Image>();
  img.sprite = a.whiteSprite;
  img.color = {0.12f, 0.14f, 0.2f, 0.85f};
  auto& btn = button.AddComponent<Button>();

  GameObject& label = engine.CreateObject("Label");
  label.transform().SetParent(&button.transform(), false);
  AddRect(label, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  auto& labelText = label.AddComponent<Text>();
  labelText.fontSize = 30;
  labelText.color = {1.0f, 0.9f, 0.5f, 1};

  GameObject& control = engine.CreateObject("Demo");
  auto& dc = control.AddComponent<DemoControl>();
  // These must be set before Awake runs: SetMode skips a reference that is empty, and that part
  // would keep its old state until the next mode change.
  dc.terrain = &filter;
  dc.terrainRenderer = &renderer;
  dc.sun = &sun;
  dc.modeLabel = &labelText;
  dc.burst = BurstTemplate();
  // The handler keeps a Ref and tests it at each click, so an empty one makes the click do
  // nothing.
  btn.onClick = [ref = Ref<DemoControl>(&dc)] {
    if (DemoControl* d = ref.get()) {
      d->NextMode();
      // The block's top is at y = 3, so the burst starts 0.3 above it.
      d->SpawnBurst({7.5f, 3.3f, 1.5f}, 2);
    }
  };

  engine.EndConstruction();
}

}  // namespace bh::content
