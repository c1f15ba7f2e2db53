#include "content/behaviours/ViewSettings.h"

#include <algorithm>

#include "platform/services/SettingsService.h"

namespace bh::content {

void ViewSettings::Apply() {
  const SettingsService& s = SettingsService::Of(gameObject().engine());
  if (camera)
    camera->fieldOfView = static_cast<float>(std::clamp(s.GetNumber(setting::kFieldOfView, 70.0), 50.0, 110.0));
  // The read-out writes its text on its own; hiding the widget is enough.
  if (fpsText) {
    fpsText->enabled = s.GetSwitch(setting::kShowFps);
    // Its plate (the label's parent) goes with it.
    if (Transform* plate = fpsText->transform().parent())
      if (Image* back = plate->gameObject().GetComponent<Image>()) back->enabled = fpsText->enabled;
  }
}

}  // namespace bh::content
