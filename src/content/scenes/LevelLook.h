// How the campaign's places look: the level atlas (grass-topped earth,
// stone, metal, wooden crates, the gate and lava, painted by code at first
// use like the block atlas), box meshes tiled with it metre by metre, the
// sun, sky and fog of a level, and the scenery that hides the world's edge.
#pragma once

#include <memory>

#include "content/scenes/LevelCourse.h"
#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"

namespace bh::content {

enum class Tile { GrassTop, GrassSide, Earth, StoneTop, StoneSide, Metal, MetalSide, Crate, Gate, Lava, Wood, Plaster };

// The atlas (4 x 4 tiles) and its lava tile's animation frame.
const std::shared_ptr<Texture>& LevelAtlas();
// Paints the lava tile for time t (seconds); bumps the texture's version.
void PaintLava(float t);

// A box of `size` centred on its object, each face cut into cells of about
// `cell` metres that each show one whole tile: `top` on the top face,
// `side` on the four sides (the tile's top edge at the box's top), `bottom`
// below.
// `below` dresses the rows of the sides under the top row (earth under grass).
void BuildTiledBox(Mesh& mesh, Vector3 size, Tile top, Tile side, Tile bottom, float cell, Tile below);

// The look child of a box made by MakeBox / AddBoxMesh.
GameObject* LookOf(GameObject& box);
// Re-dresses a box in a surface's tiles (lit, shadowed, fogged).
void SurfaceLook(GameObject& box, Surface s, Vector3 size);
void TiledLook(GameObject& box, Vector3 size, Tile top, Tile side, Tile bottom, float cell, Tile below);
void CrateLook(GameObject& crate);
void GateLook(GameObject& gate);
void LavaLook(GameObject& lava);
// Self-lit: bullets, pickups, the open doorway.
void GlowLook(GameObject& look, Color color);
// A material of the atlas that takes the sun, its shadows and the fog.
std::shared_ptr<Material> AtlasMaterial();

// Outdoor light for a campaign scene: sun with soft shadows, ambient, sky
// gradient with clouds, and fog in the horizon's colour.
void OutdoorLight(Engine& e, Color horizon, Color zenith, float fogDensity, Color ambient);
// A level's light (by number) and its scenery around the course.
void LightLevel(Engine& e, const Course& plan);
void Scenery(Engine& e, const Course& plan);
// Back to the plain look for screens that are only interface.
void PlainLight();

// Drives the lava's animation.
class LavaFlow : public Behaviour {
 public:
  const char* KindName() const override { return "LavaFlow"; }
  float frameSeconds = 0.12f;
  void Update() override;

 private:
  float clock_ = 0, next_ = 0;
};

}  // namespace bh::content
