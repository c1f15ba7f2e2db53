// The demo scene's one behaviour: switches the demo patch between the three
// graphics modes the way the sandbox does (chunk material, leaf culling, fog,
// sun shadows), and spawns a particle burst when asked.
#pragma once

#include <string>

#include "content/DemoTerrain.h"
#include "platform/Engine.h"

namespace bh::content {

class DemoControl : public Behaviour {
 public:
  const char* KindName() const override { return "DemoControl"; }
  // Set by the scene.
  Ref<MeshFilter> terrain;
  Ref<Renderer> terrainRenderer;
  Ref<Light> sun;
  Ref<Text> modeLabel;
  Template burst;

  int mode = 1;  // Fancy, as the sandbox starts
  int clicks = 0;

  void Awake() override { SetMode(mode); }
  // Bound to the demo's button.
  void NextMode();
  void SetMode(int newMode);
  void SpawnBurst(Vector3 at, int blockId);

  static const char* ModeName(int mode);

 private:
  DemoTerrain patch_;
};

}  // namespace bh::content
