// The title screen's buttons: start, quit and the web link.
#pragma once

#include <string>

#include "platform/engine/Engine.h"

namespace bh {

class TitleScreenManager : public Behaviour {
 public:
  const char* KindName() const override { return "TitleScreenManager"; }
  void LoadGame();
  void loadscene();
  void QuitGame();
  void VisitURL(const std::string& url);
};

}  // namespace bh
