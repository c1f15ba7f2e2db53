// The four levels as courses: pieces laid one after another along the way
// to the door (runs of floor, gaps, steps up, ferries over wide pits, turns,
// side trips to the crates, tower lanes), and the route a good player takes
// through them. The level builder turns a course into boxes; the route
// writes down how each level is meant to be played.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace bh::content {

enum class Surface { Grass, Stone, Metal };

struct CourseBox {
  Vector3 center, size;
  Surface surface;
  bool crumbles = false;  // gives way a moment after it is stood on
};

// A plate off the way that opens a gate across it.
struct CourseSwitch {
  Vector3 plate;  // on the floor
  Vector3 gate;   // centre of the gate's foot
  float gateWidth;
};

// A stretch where the wind pushes sideways, in gusts.
struct CourseWind {
  Vector3 center, size;
  Vector3 force;  // metres a second at the gust's peak
};

struct CourseFerry {
  Vector3 from, to;  // centre of the platform at either end
  Vector3 size;
  float travelSeconds, waitSeconds, phase;
};

struct CourseGun {
  Vector3 position;   // the gun's muzzle height, beside the way
  Vector3 direction;  // of the bullets
  float shotsPerSecond, bulletSpeed, range;
};

// One step of the intended route.
struct RouteStep {
  enum class Kind {
    Go,     // run to `target`
    Jump,   // jump from here towards `target`, done on landing
    Ferry,  // wait for ferry `index` at its near end, ride it, jump off to `target`
    Dodge,  // stand until gun `index`'s lane is clear at `target`
  } kind;
  Vector3 target;
  int index = -1;
};

struct Course {
  int number = 0;
  std::string mission;
  float timeLimit = 60;
  int rewardMultiplier = 50;
  std::vector<CourseBox> floor;
  std::vector<CourseFerry> ferries;
  std::vector<Vector3> crates;
  std::vector<CourseGun> guns;
  std::vector<CourseSwitch> switches;
  std::vector<CourseWind> winds;
  std::vector<Vector3> bonus;  // a gem worth more, off a harder way
  Vector3 door;                // centre of the doorway at floor height
  // Where a Try Again after this point starts again: the floor just past
  // each ferry ride, the section a fall most often ends.
  std::vector<Vector3> checkpoints;
  std::vector<RouteStep> route;
  Vector3 min, max;  // the course's extent, for the scenery around it
};

// Level 1..4; any other number gives level 1.
const Course& LevelCourse(int number);

}  // namespace bh::content
