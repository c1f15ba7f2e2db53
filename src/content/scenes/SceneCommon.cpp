#include "content/scenes/SceneCommon.h"

#include "ads/AdsMgr.h"
#include "content/assets/CampaignAssets.h"
#include "content/behaviours/CampaignAudio.h"
#include "content/behaviours/MenuKeys.h"
#include "content/scenes/LevelLook.h"
#include "platform/physics/Physics.h"
#include "player/UIScaleCorrection.h"
#include "progress/Statistic.h"

namespace bh::content {

void AddCampaignBasics(Engine& e, const std::string& music) {
  // The render switches are the engine's, not the scene's: every screen
  // starts from the plain look, and the outdoor ones set their sky again.
  PlainLight();
  e.CreateObject("Statistic").AddComponent<Statistic>();
  // The first scene's manager survives; later copies remove themselves.
  e.CreateObject(AdsMgr::kObjectName).AddComponent<AdsMgr>();
  e.CreateObject("CampaignAudio").AddComponent<CampaignAudio>().music = music;
}

GameObject& MakeCamera(Engine& e, const std::string& name, Vector3 position, Vector3 euler, Color background) {
  GameObject& o = e.CreateObject(name);
  o.tag = "MainCamera";
  o.transform().SetPosition(position);
  o.transform().SetEulerAngles(euler);
  auto& cam = o.AddComponent<Camera>();
  cam.backgroundColor = background;
  auto& light = e.CreateObject(name + " Sun").AddComponent<Light>();
  light.transform().SetEulerAngles({50, -30, 0});
  return o;
}

GameObject& MakeScreenCanvas(Engine& e, const std::string& name) {
  GameObject& c = MakeCanvas(e, name);
  c.AddComponent<UIScaleCorrection>();
  return c;
}

std::shared_ptr<Material> FlatMaterial(Color color) {
  auto m = std::make_shared<Material>();
  m->name = "Flat";
  m->color = color;
  return m;
}

GameObject& AddBoxMesh(Engine& e, GameObject& owner, Vector3 size, Color color) {
  // The look is a scaled child, so the owner's collider is sized by its own
  // fields alone and the owner's scale stays 1.
  GameObject& look = e.CreateObject(owner.name + " Mesh");
  look.transform().SetParent(&owner.transform(), false);
  look.transform().localScale = size;
  BuildPrimitive(*look.AddComponent<MeshFilter>().mesh, PrimitiveShape::Cube);
  look.AddComponent<MeshRenderer>().material = FlatMaterial(color);
  return look;
}

GameObject& MakeBox(Engine& e, const std::string& name, Vector3 center, Vector3 size, Color color,
                    const BoxOptions& options) {
  GameObject& o = e.CreateObject(name);
  o.tag = options.tag;
  o.transform().SetPosition(center);
  if (options.visible) AddBoxMesh(e, o, size, color);
  if (options.collider) {
    auto& box = o.AddComponent<BoxCollider>();
    box.size = size;
    box.isTrigger = options.trigger;
  }
  return o;
}

Template CharacterModelTemplate(int k) {
  Template t;
  t.name = "Char" + std::to_string(k);
  t.build = [k](GameObject& o) {
    const CharacterModel& m = Campaign().characters[size_t(k)];
    o.AddComponent<MeshFilter>().mesh = m.mesh;
    o.AddComponent<MeshRenderer>().material = m.material;
  };
  return t;
}

void AddMenuKeys(GameObject& host, const std::vector<Button*>& buttons, bool numberKeys) {
  auto& keys = host.AddComponent<MenuKeys>();
  for (Button* b : buttons) keys.buttons.emplace_back(b);
  keys.numberKeys = numberKeys;
}

}  // namespace bh::content
