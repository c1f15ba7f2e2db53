// Pieces every campaign scene shares: the progress defaults and the ad
// manager (created first, so every reader after them finds the keys), a
// camera, a box of a level, a full-screen backdrop, the button keyboard.
#pragma once

#include <string>
#include <vector>

#include "content/behaviours/Ui.h"
#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"

namespace bh::content {

// "Statistic", "SDKManager" and the screen's sound with its music loop.
// Call first inside the construction batch.
void AddCampaignBasics(Engine& e, const std::string& music = "menuMusic");

GameObject& MakeCamera(Engine& e, const std::string& name, Vector3 position, Vector3 euler, Color background);

struct BoxOptions {
  std::string tag = "Untagged";
  bool collider = true;
  bool trigger = false;
  bool visible = true;
};

// A coloured box of `size` centred at `center`, with a box collider that
// fills it unless told otherwise.
GameObject& MakeBox(Engine& e, const std::string& name, Vector3 center, Vector3 size, Color color,
                    const BoxOptions& options = {});

// A child of `owner` showing a box of `size` around the owner's position.
GameObject& AddBoxMesh(Engine& e, GameObject& owner, Vector3 size, Color color);

// A root canvas that scales with the screen's shorter side (1000 reference
// pixels). Each campaign scene has one.
GameObject& MakeScreenCanvas(Engine& e, const std::string& name);

// A material of one flat colour (level boxes, bullets, coins).
std::shared_ptr<Material> FlatMaterial(Color color);

// Character k's model alone, for the screens that show the equipped
// character through CharacterSelect.
Template CharacterModelTemplate(int k);

// Keyboard for the buttons, in the order given (digit keys 1..9 press the
// first nine).
void AddMenuKeys(GameObject& host, const std::vector<Button*>& buttons, bool numberKeys = true);

}  // namespace bh::content
