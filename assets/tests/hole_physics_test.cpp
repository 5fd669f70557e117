// Plays the generated holes in a Box2D world built the way the game builds them: the
// ball must rest on every tee, and a slow ball must drop into every cup and touch the
// flag. The level text is read here with a small reader of its own (the game's loader
// is tested with the course-play code). Whether the holes play to their pars is the
// course report's business (scripts/course-report, on the game's own hole code).

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kRes = RUVU_ASSETS_RES;
constexpr float kPixelsPerMetre = 10.0f;
constexpr float kBallRadius = 0.35f;
constexpr float kStep = 1.0f / 60.0f;

// A file that cannot be opened gives an empty string, so a missing level shows up as a hole
// without loops. Binary mode keeps carriage returns, which lines() strips.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct Hole {
  std::string name;
  int width = 0;
  b2Vec2 start{0, 0};  // metres
  b2Vec2 flag{0, 0};
  std::vector<std::vector<b2Vec2>> loops;
};

std::vector<std::string> allHoles() {
  const std::string plist = readFile(kRes + "/Levels.plist");
  std::vector<std::string> out;
  for (int g = 0; g < 3; ++g) {
    const std::string key = "<key>LevelGroup" + std::to_string(g) + "</key>";
    const auto at = plist.find(key);
    if (at == std::string::npos) continue;
    const auto end = plist.find("</array>", at);
    const std::string block = plist.substr(at, end - at);
    const std::regex re("<string>(World[0-9]+)</string>");
    for (auto it = std::sregex_iterator(block.begin(), block.end(), re); it != std::sregex_iterator(); ++it)
      for (int n = 1; n <= 9; ++n) out.push_back((*it)[1].str() + "/Level" + std::to_string(n));
  }
  return out;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : text) {
    if (c == '\n') {
      if (!cur.empty() && cur.back() == '\r') cur.pop_back();
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// File y grows downwards and 512 maps to height 0: (300, 412) becomes (30, 10), and a fileY above
// 512 gets a negative height.
b2Vec2 sceneToMetres(float x, float fileY) { return b2Vec2(x / kPixelsPerMetre, (512.0f - fileY) / kPixelsPerMetre); }

// The dynamic file is read first, because the width found there is needed to place the sections of
// the terrain file.
Hole loadHole(const std::string& name) {
  Hole h;
  h.name = name;
  const auto slash = name.find('/');
  const std::string level = name.substr(slash + 1);
  const std::string folder = kRes + "/" + name + "/";
  for (const auto& l : lines(readFile(folder + level + "-dynamic.level"))) {
    float x = 0, y = 0;
    if (l.rfind("WIDTH{", 0) == 0) h.width = std::atoi(l.c_str() + 6);
    if (l.rfind("START{", 0) == 0 && std::sscanf(l.c_str(), "START{%f,%f}", &x, &y) == 2) h.start = sceneToMetres(x, y);
    if (l.rfind("FLAG{", 0) == 0 && std::sscanf(l.c_str(), "FLAG{%f,%f}", &x, &y) == 2) h.flag = sceneToMetres(x, y);
  }
  // Sections per row, rounded up: width 1000 gives 1511 / 512 = 2. Without a width it is 1, so the
  // modulo and division below never use zero.
  const int across = h.width > 0 ? (h.width + 511) / 512 : 1;
  int section = 0;
  std::vector<b2Vec2> cur;
  for (const auto& l : lines(readFile(folder + level + ".level"))) {
    if (l.find("--total-sections:") != std::string::npos) continue;
    if (l.find("--section ") != std::string::npos) {
      section = std::atoi(l.c_str() + l.find("--section ") + 10);
    } else if (l.find("--segment:") != std::string::npos) {
      cur.clear();
    } else if (!l.empty() && l[0] == '{') {
      const float x = std::atof(l.c_str() + 1);
      const float y = std::atof(l.c_str() + l.find(',') + 1);
      // Section numbers run along a row and then down: with 2 across, section 3 is column 1, row 1
      // (from 0), so {100,50} becomes pixel (612, 562), or (61.2, -5) in metres.
      cur.push_back(sceneToMetres((section % across) * 512.0f + x, y + (section / across) * 512.0f));
    } else if (l.find("--end-segment:") != std::string::npos) {
      h.loops.push_back(cur);
    }
  }
  return h;
}

// The terrain loop as the game makes it: points closer than the weld distance are
// dropped (with the closing one), and the loop is wound counter-clockwise.
std::vector<b2Vec2> adaptLoop(const std::vector<b2Vec2>& in) {
  // Each point is compared with the last one kept, not with its neighbour in the file, so a run of
  // tiny steps cannot leave two kept neighbours too close for Box2D's chain.
  std::vector<b2Vec2> pts;
  for (const auto& p : in)
    if (pts.empty() || b2Distance(p, pts.back()) > b2_linearSlop) pts.push_back(p);
  while (pts.size() > 1 && b2Distance(pts.front(), pts.back()) <= b2_linearSlop) pts.pop_back();
  // The sum is twice the signed area: the square (0,0), (1,0), (1,1), (0,1) gives +2, while its
  // clockwise reverse gives -2 and is turned round.
  float area = 0;
  for (size_t i = 0; i < pts.size(); ++i) area += b2Cross(pts[i], pts[(i + 1) % pts.size()]);
  if (area < 0) std::reverse(pts.begin(), pts.end());
  return pts;
}

// The world owns the bodies and fixtures, so the raw pointers last as long as it does; ball and
// ballFixture stay null until placeBall().
struct Course {
  std::unique_ptr<b2World> world;
  b2Body* ball = nullptr;
  b2Fixture* flagFixture = nullptr;
  b2Fixture* ballFixture = nullptr;

  explicit Course(const Hole& h) : world(std::make_unique<b2World>(b2Vec2(0.0f, -9.6f))) {
    world->SetContinuousPhysics(true);
    b2BodyDef ground;
    b2Body* terrain = world->CreateBody(&ground);
    for (const auto& loop : h.loops) {
      auto pts = adaptLoop(loop);
      // CreateLoop needs at least three points, so a loop that shrinks below that in adaptLoop()
      // is left out.
      if (pts.size() < 3) continue;
      b2ChainShape chain;
      chain.CreateLoop(pts.data(), static_cast<int>(pts.size()));
      b2FixtureDef fd;
      fd.shape = &chain;
      fd.friction = 0.25f;
      fd.restitution = 0.3f;
      fd.density = 1.0f;
      terrain->CreateFixture(&fd);
    }
    b2BodyDef flagDef;
    flagDef.position = h.flag;
    b2Body* flag = world->CreateBody(&flagDef);
    b2CircleShape dot;
    // With this radius the ball touches only when its centre is within 0.36 m of the flag point.
    dot.m_radius = 0.01f;
    b2FixtureDef ffd;
    ffd.shape = &dot;
    ffd.friction = 0.7f;
    ffd.restitution = 0.3f;
    flagFixture = flag->CreateFixture(&ffd);
  }

  // Call this once per Course: a second call would add another ball and leave the first one in the
  // world.
  void placeBall(b2Vec2 at, b2Vec2 velocity) {
    b2BodyDef bd;
    bd.type = b2_dynamicBody;
    bd.position = at;
    bd.linearVelocity = velocity;
    bd.angularDamping = 1.6f;
    bd.allowSleep = false;
    bd.bullet = true;
    ball = world->CreateBody(&bd);
    b2CircleShape c;
    c.m_radius = kBallRadius;
    b2FixtureDef fd;
    fd.shape = &c;
    fd.friction = 0.7f;
    fd.restitution = 0.3f;
    fd.density = 1.0f;
    ballFixture = ball->CreateFixture(&fd);
  }

  bool touchingFlag() const {
    for (b2Contact* c = world->GetContactList(); c; c = c->GetNext()) {
      // The contact list also holds pairs whose bounding boxes merely overlap, hence IsTouching();
      // either fixture may be A, so both orders are checked.
      const bool pair = (c->GetFixtureA() == flagFixture && c->GetFixtureB() == ballFixture) ||
                        (c->GetFixtureB() == flagFixture && c->GetFixtureA() == ballFixture);
      if (pair && c->IsTouching()) return true;
    }
    return false;
  }

  // Height of the ground's top at x (metres), by a ray from high above.
  float groundAt(float x) const {
    struct Cb : b2RayCastCallback {
      float y = -1000;
      float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2&, float fraction) override {
        if (f->GetBody()->GetType() != b2_staticBody || f->GetShape()->GetType() != b2Shape::e_chain) return -1;
        y = p.y;
        // Returning the fraction cuts the ray at this hit, so later reports can only be nearer its
        // start and y ends as the highest ground. With no hit it stays -1000.
        return fraction;
      }
    } cb;
    world->RayCast(&cb, b2Vec2(x, 80.0f), b2Vec2(x, -10.0f));
    return cb.y;
  }

  // Steps up to seconds; true as soon as the ball touches the flag.
  bool runUntilFlag(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kStep); ++i) {
      world->Step(kStep, 3, 1);
      if (touchingFlag()) return true;
    }
    return false;
  }
};

class HolePhysics : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { holes_ = allHoles(); }
  static std::vector<std::string> holes_;
};
std::vector<std::string> HolePhysics::holes_;

// 153 is 17 worlds of nine holes. The check also keeps the tests below from passing on an empty
// list.
TEST_F(HolePhysics, EveryCourseOfTheLevelListHasHoles) { EXPECT_GE(holes_.size(), 153u); }

TEST_F(HolePhysics, BallRestsOnTheTee) {
  for (const auto& name : holes_) {
    const Hole h = loadHole(name);
    ASSERT_FALSE(h.loops.empty()) << name;
    Course c(h);
    c.placeBall(h.start, b2Vec2(0, 0));
    // 180 steps are three seconds to settle. The checks compare h.start with the ball's centre, so
    // the tee marks that centre and not the ground.
    for (int i = 0; i < 180; ++i) c.world->Step(kStep, 3, 1);
    const b2Vec2 p = c.ball->GetPosition();
    EXPECT_LT(std::fabs(p.x - h.start.x), 0.3f) << name << " the ball rolls off the tee";
    EXPECT_NEAR(p.y, h.start.y, 0.15f) << name << " the ball does not rest at the tee's height";
    EXPECT_LT(c.ball->GetLinearVelocity().Length(), 0.05f) << name;
  }
}

TEST_F(HolePhysics, SlowBallDropsIntoTheCupFromEitherSide) {
  for (const auto& name : holes_) {
    const Hole h = loadHole(name);
    for (float side : {-1.0f, 1.0f}) {
      Course c(h);
      // Each side gets a fresh world and starts 1.6 m from the flag; the velocity's sign is
      // opposite to side, so the ball heads for the cup at 1 m/s.
      const float x = h.flag.x + side * 1.6f;
      const float y = c.groundAt(x);
      ASSERT_GT(y, 0.0f) << name << " no ground beside the cup";
      c.placeBall(b2Vec2(x, y + kBallRadius + 0.02f), b2Vec2(-side * 1.0f, 0.0f));
      EXPECT_TRUE(c.runUntilFlag(8.0f)) << name << " a slow ball from the " << (side < 0 ? "left" : "right")
                                        << " does not reach the flag";
    }
  }
}

TEST_F(HolePhysics, BallDroppedOverTheCupTouchesTheFlag) {
  for (const auto& name : holes_) {
    const Hole h = loadHole(name);
    Course c(h);
    // From 2 m up, under gravity of 9.6, the fall to the flag point takes about 0.65 s, so 3 s
    // leaves time to bounce.
    c.placeBall(h.flag + b2Vec2(0.0f, 2.0f), b2Vec2(0, 0));
    EXPECT_TRUE(c.runUntilFlag(3.0f)) << name;
  }
}

// A full swing as the game strikes it: impulse 0.79 x (power x 0.96)^0.625 along the aim.
bool aceWith(const Hole& h, float angleDeg, float power) {
  Course c(h);
  c.placeBall(h.start, b2Vec2(0, 0));
  // Power 100 gives 0.79 x 96^0.625, about 13.7, and power 15 about 4.2; the floor of 1.4 takes
  // over below a power of about 2.6.
  const float m = std::max(1.4f, 0.79f * std::pow(static_cast<float>(power * 0.96), 0.625f));
  const float a = angleDeg * b2_pi / 180.0f;
  c.ball->ApplyLinearImpulseToCenter(m * b2Vec2(std::cos(a), std::sin(a)), true);
  int still = 0;
  for (int i = 0; i < static_cast<int>(12.0f / kStep); ++i) {
    c.world->Step(kStep, 3, 1);
    if (c.touchingFlag()) return true;
    const b2Vec2 p = c.ball->GetPosition();
    if (p.y < 0.0f || p.x < 0.0f || p.x > h.width / kPixelsPerMetre) return false;
    still = c.ball->GetLinearVelocity().Length() < 0.05f ? still + 1 : 0;
    // Gives up on the 31st slow step in a row, about half a second; one faster step resets the
    // count, so a brief stop mid-bounce does not end the try.
    if (still > 30) return false;
  }
  return false;
}

// The holes an award asks to finish in one stroke can be aced with some aim and power.
TEST_F(HolePhysics, AceHolesCanBeAced) {
  const char* aceHoles[] = {"World3/Level1", "World11/Level2", "World13/Level6", "World26/Level8", "World30/Level4",
                            "World31/Level3", "World34/Level7", "World32/Level1", "World32/Level2", "World32/Level3",
                            "World32/Level4", "World32/Level5", "World32/Level6", "World32/Level7", "World32/Level8",
                            "World32/Level9"};
  for (const char* name : aceHoles) {
    const Hole h = loadHole(name);
    const float dir = h.flag.x > h.start.x ? 1.0f : -1.0f;
    bool found = false;
    for (int k = 0; k <= 40 && !found; k += 1) {
      // Fans out from 45 degrees: k = 0, 1, 2, 3 give 45, 46, 44, 47, reaching 65 and 25 at k = 39
      // and 40.
      const float elevation = 45.0f + ((k % 2) ? 1.0f : -1.0f) * static_cast<float>((k + 1) / 2);
      if (elevation < 12.0f || elevation > 80.0f) continue;
      // For a flag to the left the angle is mirrored: 46 becomes 134.
      const float angle = dir > 0 ? elevation : 180.0f - elevation;
      // Up to 171 powers per angle, each simulated in its own world; the first ace ends both
      // loops.
      for (float power = 15.0f; power <= 100.0f && !found; power += 0.5f) found = aceWith(h, angle, power);
    }
    EXPECT_TRUE(found) << name << " cannot be aced";
  }
}

}  // namespace
