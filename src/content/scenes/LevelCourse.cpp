#include "content/scenes/LevelCourse.h"

#include <algorithm>
#include <cmath>

namespace bh::content {

namespace {

Vector3 Min3(Vector3 a, Vector3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
Vector3 Max3(Vector3 a, Vector3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }

// Lays pieces from a cursor: `at` is the point on the floor where the way
// stands now, heading +z. Every piece adds its boxes and its route steps.
class Layout {
 public:
  Layout(int number, std::string mission, float timeLimit, int reward, Surface surface, float width)
      : surface_(surface), width_(width) {
    c_.number = number;
    c_.mission = std::move(mission);
    c_.timeLimit = timeLimit;
    c_.rewardMultiplier = reward;
    // The start: a wide pad around the spawn point.
    Box({0, 0, -3}, {0, 0, 3}, 6);
    at_ = {0, 0, 3};
  }

  Layout& Width(float w) {
    width_ = w;
    return *this;
  }
  Layout& On(Surface s) {
    surface_ = s;
    return *this;
  }

  // Straight floor ahead.
  Layout& Run(float length) {
    Box(at_, at_ + Vector3{0, 0, length}, width_);
    at_.z += length;
    Go({at_.x, at_.y, at_.z - 0.8f});
    return *this;
  }
  // A pit to jump; `rise` lifts the floor beyond it.
  Layout& Gap(float width, float rise = 0) {
    at_.z += width;
    at_.y += rise;
    c_.route.push_back({RouteStep::Kind::Jump, {at_.x, at_.y, at_.z + 1.6f}});
    return *this;
  }
  // A pit too wide to jump, crossed on a platform that slides over it.
  Layout& Ferry(float width, float travel, float wait, float phase = 0) {
    const float y = at_.y - 0.3f;
    CourseFerry f{{at_.x, y, at_.z + 1.6f}, {at_.x, y, at_.z + width - 1.6f}, {3, 0.6f, 3}, travel, wait, phase};
    c_.ferries.push_back(f);
    at_.z += width;
    c_.route.push_back({RouteStep::Kind::Ferry, {at_.x, at_.y, at_.z + 1.6f}, int(c_.ferries.size()) - 1});
    c_.checkpoints.push_back({at_.x, at_.y, at_.z + 1.6f});
    return *this;
  }
  // Floor in tiles that give way under the feet: cross without stopping.
  Layout& Crumble(float length, int tiles) {
    const float step = length / float(tiles);
    for (int i = 0; i < tiles; ++i) {
      const float z0 = at_.z + step * float(i);
      c_.floor.push_back({{at_.x, at_.y - 0.5f, z0 + step / 2}, {width_, 1, step - 0.12f}, surface_, true});
    }
    at_.z += length;
    Go({at_.x, at_.y, at_.z - 0.8f});
    return *this;
  }
  // A plate dx aside, on a strip of its own, opens a gate `ahead` on the
  // way; the gate stands until the plate is pressed.
  Layout& Switch(float dx, float ahead) {
    const float side = dx > 0 ? 1.0f : -1.0f;
    const float z = at_.z - 1.2f;
    const Vector3 home{at_.x, at_.y, z};
    Go(home);
    Strip(at_.x + side * width_ / 2, at_.x + dx + side * 1.2f, z);
    Go({at_.x + dx, at_.y, z});
    Go(home);
    c_.switches.push_back({{at_.x + dx, at_.y, z}, {at_.x, at_.y, at_.z + ahead}, width_});
    return *this;
  }
  // Straight floor with the wind across it.
  Layout& Windy(float length, float force) {
    c_.winds.push_back({{at_.x, at_.y + 1.5f, at_.z + length / 2}, {width_ + 12, 6, length}, {force, 0, 0}});
    return Run(length);
  }
  // A gem up a harder way: two steps up off one side (-1, 1) of the floor
  // so far, over the lava.
  Layout& Bonus(float side) {
    const float z = at_.z - 1.5f;
    const float x1 = at_.x + side * (width_ / 2 + 2.2f), x2 = x1 + side * 2.6f;
    c_.floor.push_back({{x1, at_.y + 0.4f, z}, {1.6f, 1, 1.6f}, surface_});
    c_.floor.push_back({{x2, at_.y + 1.3f, z}, {1.6f, 1, 1.6f}, surface_});
    c_.bonus.push_back({x2, at_.y + 1.8f + 0.5f, z});
    return *this;
  }
  // The way turns aside by dx at the end of the floor so far.
  Layout& Turn(float dx) {
    const float x0 = std::min(at_.x, at_.x + dx) - width_ / 2, x1 = std::max(at_.x, at_.x + dx) + width_ / 2;
    c_.floor.push_back({{(x0 + x1) / 2, at_.y - 0.5f, at_.z - width_ / 2}, {x1 - x0, 1, width_}, surface_});
    at_.x += dx;
    Go({at_.x, at_.y, at_.z - width_ / 2});
    return *this;
  }
  // A side trip to a crate dx away, over a pit of `pit` (0 for none) halfway.
  Layout& Crate(float dx, float pit = 0) {
    const float side = dx > 0 ? 1.0f : -1.0f;
    const float z = at_.z - 1.2f;
    const float edge = at_.x + side * width_ / 2;
    const float end = at_.x + dx;
    const Vector3 home{at_.x, at_.y, z};
    Go(home);
    if (pit <= 0) {
      Strip(edge, end + side * 1.2f, z);
      Go({end, at_.y, z});
    } else {
      const float mid = (edge + end) / 2;
      Strip(edge, mid - side * pit / 2, z);
      Strip(mid + side * pit / 2, end + side * 1.2f, z);
      Go({mid - side * (pit / 2 + 0.7f), at_.y, z});
      c_.route.push_back({RouteStep::Kind::Jump, {mid + side * (pit / 2 + 1.4f), at_.y, z}});
      Go({end, at_.y, z});
      Go({mid + side * (pit / 2 + 0.7f), at_.y, z});
      c_.route.push_back({RouteStep::Kind::Jump, {mid - side * (pit / 2 + 1.4f), at_.y, z}});
    }
    c_.crates.push_back({end, at_.y + 0.5f, z});
    Go(home);
    return *this;
  }
  // A tower beside the way fires across it `ahead` metres on; the route
  // waits for a clear lane first.
  Layout& Tower(float side, float ahead, float rate, float speed) {
    const Vector3 muzzle{at_.x + side * (width_ / 2 + 5), at_.y + 1.0f, at_.z + ahead};
    c_.guns.push_back({muzzle, {-side, 0, 0}, rate, speed, 10 + width_});
    c_.route.push_back({RouteStep::Kind::Dodge, {at_.x, at_.y, at_.z + ahead}, int(c_.guns.size()) - 1});
    return *this;
  }
  // The way's own crate, on the floor ahead (a tower may guard it).
  Layout& CrateAhead(float ahead, float dx = 0) {
    c_.crates.push_back({at_.x + dx, at_.y + 0.5f, at_.z + ahead});
    return *this;
  }
  Course Door() {
    // The mission names the number of crates the door waits for.
    if (size_t k = c_.mission.find("{crates}"); k != std::string::npos)
      c_.mission.replace(k, 8, std::to_string(c_.crates.size()));
    Box(at_, at_ + Vector3{0, 0, 6}, std::max(width_, 5.0f));
    c_.door = {at_.x, at_.y, at_.z + 3};
    Go({at_.x, at_.y, at_.z + 3.2f});
    Vector3 mn{1e9f, 1e9f, 1e9f}, mx{-1e9f, -1e9f, -1e9f};
    for (const CourseBox& b : c_.floor) {
      mn = Min3(mn, b.center - b.size * 0.5f);
      mx = Max3(mx, b.center + b.size * 0.5f);
    }
    c_.min = mn;
    c_.max = mx;
    return c_;
  }

 private:
  void Go(Vector3 p) { c_.route.push_back({RouteStep::Kind::Go, p}); }
  void Box(Vector3 a, Vector3 b, float width) {
    c_.floor.push_back({{a.x, a.y - 0.5f, (a.z + b.z) / 2}, {width, 1, std::fabs(b.z - a.z)}, surface_});
  }
  void Strip(float x0, float x1, float z) {
    const float lo = std::min(x0, x1), hi = std::max(x0, x1);
    c_.floor.push_back({{(lo + hi) / 2, at_.y - 0.5f, z}, {hi - lo, 1, 2.2f}, surface_});
  }

  Course c_;
  Vector3 at_;
  Surface surface_;
  float width_;
};

std::vector<Course> MakeCourses() {
  std::vector<Course> out;
  // Level 1, the lava fields: learn to run, jump, ride and fetch. Crates off
  // the way, and a gem up two steps for those who dare.
  out.push_back(Layout(1, "Mission: smash the {crates} crates, then reach the exit door", 68, 50, Surface::Grass, 5)
                    .Run(10)
                    .Crate(7)
                    .Run(6)
                    .Gap(2)
                    .Run(8)
                    .Turn(7)
                    .Run(8)
                    .Crate(-8, 2)
                    .Gap(1.5f, 0.8f)
                    .Run(7)
                    .Ferry(11, 3.0f, 1.5f)
                    .Run(8)
                    .Crate(7, 2.5f)
                    .Gap(2)
                    .Run(6)
                    .Ferry(12, 3.5f, 1.5f, 2.0f)
                    .Run(6)
                    .Crate(-7)
                    .Turn(-8)
                    .Run(10)
                    .Bonus(1)
                    .Gap(2.5f)
                    .Run(6)
                    .Door());
  // Level 2, a night course: wider gaps, towers across the way, ferries, and
  // cracked tiles before the first ferry.
  out.push_back(Layout(2, "Night run: smash the {crates} crates; cracked tiles give way, keep moving", 46, 60,
                       Surface::Grass, 4.5f)
                    .Run(8)
                    .Gap(3)
                    .Run(6)
                    .Crate(-7, 2)
                    .Tower(1, 1.5f, 0.8f, 8)
                    .Run(2)
                    .Crumble(6, 4)
                    .Ferry(12, 3.0f, 1.2f, 1.0f)
                    .Run(6)
                    .Bonus(-1)
                    .Crate(6)
                    .Ferry(10, 2.8f, 1.2f, 0.5f)
                    .Run(5)
                    .Crate(-6, 2)
                    .Turn(6)
                    .Run(6)
                    .CrateAhead(3, 0.4f)
                    .Tower(-1, 3, 0.9f, 8)
                    .Run(6)
                    .Gap(3)
                    .Run(5)
                    .Door());
  // Level 3, a ruined fort: up and over, two ferries, crates behind tower
  // lanes, and a gate opened from a plate off the way.
  out.push_back(
      Layout(3, "The old fort: smash the {crates} crates; a plate opens the last gate", 42, 70, Surface::Stone, 4)
          .Run(7)
          .Gap(1.5f, 1.0f)
          .Run(5)
          .Crate(6, 2.5f)
          .Ferry(10, 2.5f, 1.0f)
          .Run(6)
          .Tower(1, 2, 0.9f, 9)
          .CrateAhead(2, -0.4f)
          .Run(6)
          .Bonus(-1)
          .Gap(2.5f, 0.8f)
          .Run(5)
          .Crate(-7, 2.5f)
          .Ferry(11, 2.5f, 1.0f, 2.0f)
          .Run(4)
          .Crate(6)
          .Switch(-7, -0.35f)
          .Gap(3)
          .Run(6)
          .Door());
  // Level 4, a sky course: narrow and fast, towers firing quicker, ferries
  // between them, and the wind across two stretches.
  out.push_back(Layout(4, "Sky course: {crates} crates, then the door. Lean into the wind!", 50, 80, Surface::Metal, 3)
                    .Run(6)
                    .Tower(-1, 2, 1.1f, 10)
                    .CrateAhead(2)
                    .Run(5)
                    .Gap(3)
                    .Run(4)
                    .Crate(6, 2.5f)
                    .Ferry(11, 2.2f, 0.8f, 0.5f)
                    .Windy(6, 1.8f)
                    .Tower(1, 2, 1.2f, 10)
                    .Windy(5, -1.8f)
                    .Gap(3, 0.6f)
                    .Run(4)
                    .Crate(-6, 2.5f)
                    .Turn(5)
                    .Run(5)
                    .CrateAhead(2)
                    .Tower(-1, 2, 1.2f, 11)
                    .Run(5)
                    .Ferry(10, 2.0f, 0.8f, 1.5f)
                    .Run(5)
                    .Door());
  return out;
}

}  // namespace

const Course& LevelCourse(int number) {
  static const std::vector<Course> courses = MakeCourses();
  if (number < 1 || number > int(courses.size())) number = 1;
  return courses[size_t(number - 1)];
}

}  // namespace bh::content
