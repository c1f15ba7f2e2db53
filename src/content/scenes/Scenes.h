// The game's scenes in build order: 0 "Title", 1 "Loading", then the hub, the
// sandbox, the story scenes, the level map, the shop, the levels and the
// result screens.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/Engine.h"

namespace bh::content {

std::vector<SceneEntry> GameScenes();

// What a scene asks for first among the slow things to make: a menu screen
// the campaign's models, the level tiles and the menu music; a level those
// with its own music and the sandbox's assets; the sandbox its assets.
enum class SceneNeeds { Nothing, Menu, Level, Sandbox };
SceneNeeds NeedsOf(const std::string& scene);

// Scene factories, one per scene (or family of scenes).
void BuildTitleScene(Engine& e);
void BuildLoadingScene(Engine& e);
void BuildHubScene(Engine& e);
void BuildSandboxScene(Engine& e);
void BuildWorldListScene(Engine& e);
void BuildStory1Scene(Engine& e);
void BuildStory2Scene(Engine& e);
void BuildLevelMapScene(Engine& e);
void BuildShopScene(Engine& e);
void BuildLevel1Scene(Engine& e);
void BuildLevel2Scene(Engine& e);
void BuildLevel3Scene(Engine& e);
void BuildLevel4Scene(Engine& e);
void BuildWinScene(Engine& e);
void BuildGameOverScene(Engine& e);

// The title's visit-site address: the setting "title.visitUrl" (its default
// is with the other settings' defaults), kept only when it is an http or
// https address.
std::string VisitSiteAddress();

}  // namespace bh::content
namespace bh {
class Prize;
}
namespace bh::content {
// The win screen's double button: asks the ad manager for a reward video
// and doubles the rewards when it completes.
void AskToDouble(Prize& prize);

}  // namespace bh::content
