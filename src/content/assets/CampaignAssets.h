// Pictures and models only the campaign uses, drawn by code on first use:
// the 22 characters (boxes with colours, plus a flat preview each for the
// shop), the level map and the five pictures of a map entry.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "campaign/LevelSettings.h"
#include "platform/engine/Components.h"

namespace bh::content {

// One box of a character model, in the model's units: the feet stand at
// y = -1 so the model fits a 2-unit body centred on its object.
struct ModelBox {
  Vector3 center;
  Vector3 size;
  Color color;
};

// The moving parts of a character, for the level's animation rig.
enum class BodyPart { Body, Head, LeftLeg, RightLeg, LeftArm, RightArm };
constexpr int kBodyParts = 6;

struct CharacterModel {
  std::string name;
  std::vector<ModelBox> boxes;
  std::shared_ptr<Mesh> mesh;  // every box, coloured per vertex
  // The same boxes split by part, each mesh around its joint (hip, shoulder,
  // neck, the body's waist), and the joints in model units.
  std::vector<std::shared_ptr<Mesh>> parts;
  std::vector<Vector3> joints;
  std::shared_ptr<Material> material;
  std::shared_ptr<Sprite> preview;  // front view, for the shop's cards
};

struct CampaignAssets {
  static constexpr int kCharacterCount = 22;
  static constexpr int kMapLevels = 4;
  static constexpr float kMapPixelsPerUnit = 20.0f;
  std::vector<CharacterModel> characters;
  std::shared_ptr<Sprite> map;  // 40 x 10 world units
  // Map x and y of each level's icon, level 1 first.
  std::vector<Vector2> mapSpots;
  // Per level: its numbered unlocked picture, the shared locked picture and
  // the one, two and three star strips.
  std::vector<LevelSettings> levelPictures;
  std::shared_ptr<Sprite> noStars;  // an open level not finished yet
  std::shared_ptr<Sprite> padlock;  // the shop's locked cards
  // The story's pictures: per story scene, one per page.
  std::vector<std::vector<std::shared_ptr<Sprite>>> storyPictures;
  std::shared_ptr<Material> flatMaterial;  // vertex-coloured level boxes
};

// Made on first use; the same object for the rest of the run.
const CampaignAssets& Campaign();

}  // namespace bh::content
