// A plain window with one message and an OK button, for the few problems
// that stop the game before its own window can say them (a second game on
// the same data folder).
#pragma once

#include <string>

namespace bh::sdl {

// Shows the message and waits for the player to close it. False when no
// window can be shown on this machine (the caller has said it elsewhere).
bool ShowMessageWindow(const std::string& title, const std::string& text);

}  // namespace bh::sdl
