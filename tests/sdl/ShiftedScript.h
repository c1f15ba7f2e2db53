// Script lines written with times counted from "now", for tests that drive
// the game loop in stretches: each line's time is moved on by `now`.
#pragma once

#include <sstream>
#include <string>

namespace bh::test {

inline std::string ShiftedScript(const std::string& lines, double now) {
  std::istringstream in(lines);
  std::ostringstream shifted;
  for (std::string line; std::getline(in, line);) {
    std::istringstream ls(line);
    double t = 0;
    std::string rest;
    ls >> t;
    std::getline(ls, rest);
    shifted << now + t << rest << "\n";
  }
  return shifted.str();
}

}  // namespace bh::test
