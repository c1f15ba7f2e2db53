/*
 * Applies a graphics mode through one path, SetMode, which both Awake and NextMode use. It changes
 * the shared render settings and camera effects as well as the patch, whose mesh is rebuilt
 * because leaf culling depends on the mode.
 */
#include "content/DemoControl.h"

#include "content/assets/GameAssets.h"

namespace bh::content {

const char* DemoControl::ModeName(int m) { return m == 0 ? "Fast" : m == 1 ? "Fancy" : "Insane"; }

void DemoControl::NextMode() {
  ++clicks;
  // Wraps around: 0, 1, 2, then 0 again.
  SetMode((mode + 1) % 3);
}

void DemoControl::SetMode(int newMode) {
  // A number outside 0 to 2 falls back to mode 0.
  mode = (newMode < 0 || newMode > 2) ? 0 : newMode;
  const auto& a = assets::Assets();
  bool insane = mode == 2;
  GetRenderSettings().fog = insane;
  for (CameraEffect* e : gameObject().engine().FindObjectsOfType<CameraEffect>(true)) e->enabled = insane;
  if (Light* l = sun.get()) l->shadows = insane ? LightShadows::Soft : LightShadows::None;
  if (Renderer* r = terrainRenderer.get())
    r->material = mode == 0 ? a.fastChunkMat : mode == 1 ? a.standardChunkMat : a.epicImageEffectsChunkMat;
  if (MeshFilter* f = terrain.get()) {
    // A fresh mesh, as a rebuilt chunk gets.
    auto mesh = std::make_shared<Mesh>();
    patch_.BuildMesh(*mesh, mode);
    f->mesh = mesh;
  }
  if (Text* t = modeLabel.get()) t->text = ModeName(mode);
  GameLog().Info(std::string("Demo graphics mode: ") + ModeName(mode));
}

void DemoControl::SpawnBurst(Vector3 at, int blockId) {
  if (!burst) return;
  GameObject& obj = gameObject().engine().Instantiate(burst, at, Quaternion::identity());
  const auto& tex = assets::Assets().particleTextures;
  if (auto* r = obj.GetComponent<Renderer>(); r && blockId >= 1 && size_t(blockId) <= tex.size()) {
    // The burst gets its own material copy, so changing the texture leaves the shared one alone.
    // Ids start at 1, hence the index shift below.
    r->material = std::make_shared<Material>(*r->material);
    r->material->mainTexture = tex[size_t(blockId - 1)];
  }
}

}  // namespace bh::content
