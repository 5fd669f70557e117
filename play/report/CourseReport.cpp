#include "CourseReport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <yajl/yajl_gen.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>

#include "BikeSprite.h"
#include "CourseObjects.h"
#include "DataController.h"
#include "GameScene.h"
#include "GameState.h"
#include "HazardNotices.h"
#include "ManSprite.h"
#include "PlayInstall.h"
#include "SimpleAudioEngine.h"
#include "cocos2d.h"
#include "engine_testing.h"

using namespace cocos2d;
namespace ct = cocos2d::testing;

namespace coursereport {

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kBallRadius = 0.35f;
constexpr int kStableFrames = 15;          // shown ready this long: the ball lies still
constexpr int kShotFrames = 40 * 60;       // a shot still moving after 40 s is struck where it lies
constexpr float kMaxPower = 80.0f;         // the power arrow's top
constexpr float kAimError = 1.5f;          // degrees
constexpr float kPowerError = 0.04f;       // of the power
constexpr float kPowers[] = {3, 4.5f, 6, 8, 10, 13, 16, 20, 25, 31, 38, 47, 57, 68, 80};

// ---- one shot, played on the hole in this process -------------------------------------------

struct Shot {
    bool holed = false;
    bool ended = false;         // came to rest (or into the cup) within the time
    float x = 0, y = 0;         // where it lies afterwards (metres)
    int strokes = 0;            // the hole's count afterwards
    float settle = 0;           // seconds from the strike to rest or the cup
    bool moved = false;         // shown ready, then moved more than its radius
    bool onGreen = false;
};

GameState* game() { return GameState::instance(); }
BikeSprite* ball() { return game()->getBikeSprite(); }

bool noticeUp() {
    CCScene* scene = CCDirector::sharedDirector()->getRunningScene();
    if (!scene || !scene->getChildren()) return false;
    CCArray* children = scene->getChildren();
    for (unsigned i = 0; i < children->count(); ++i)
        if (dynamic_cast<WaterHazardLayer*>(children->objectAtIndex(i))) return true;
    return false;
}

// What the heads-up display asks before it lets the player aim and strike.
bool shownReady() {
    GameState* s = game();
    BikeSprite* b = ball();
    if (!b || !b->getb2body()) return false;
    return s->getCanAdjust() && !s->getIsPaused() && !b->getHasHit() && b->getIsVisible() && s->bikeCanHit(b) &&
           !noticeUp();
}

b2Vec2 ballAt() { return ball()->getb2body()->GetPosition(); }

// Strikes with this aim (degrees, the game's convention: 0 right, -90 up, 180 left) and power, and
// runs the frames until the ball lies still, drops, or the time is up.
Shot playShot(float angle, float power) {
    Shot out;
    BikeSprite* b = ball();
    b->setShotAngle(angle);
    game()->fire(power, game()->getManSprite(), angle);
    int struckAt = -1, firstReady = -1, readyRun = 0;
    b2Vec2 firstRest(0, 0);
    for (int frame = 0; frame < kShotFrames + 60; ++frame) {
        ct::stepFrame(kFrame);
        if (game()->getIsFinished()) {
            out.holed = out.ended = true;
            out.settle = struckAt < 0 ? 0 : (frame - struckAt) * kFrame;
            out.moved = firstReady >= 0;
            break;
        }
        if (struckAt < 0) {
            if (!b->getHasHit()) struckAt = frame;
            continue;
        }
        const b2Vec2 p = ballAt();
        if (firstReady >= 0 && b2Distance(p, firstRest) > kBallRadius) out.moved = true;
        if (shownReady()) {
            if (firstReady < 0) {
                firstReady = frame;
                firstRest = p;
            }
            if (++readyRun >= kStableFrames) {
                out.ended = true;
                out.settle = (frame - kStableFrames + 1 - struckAt) * kFrame;
                break;
            }
        } else {
            readyRun = 0;
        }
        if (frame - struckAt >= kShotFrames) {
            out.settle = (frame - struckAt) * kFrame;
            break;
        }
    }
    const b2Vec2 p = ballAt();
    out.x = p.x;
    out.y = p.y;
    out.strokes = game()->getLevelShotsTaken();
    out.onGreen = game()->isOnGreen(b);
    return out;
}

// Runs until the ball may be struck (after a shot that never came to rest: at once).
void untilReady() {
    for (int i = 0; i < 20 * 60 && !shownReady() && !game()->getIsFinished(); ++i) ct::stepFrame(kFrame);
}

// ---- trying shots in forked copies ----------------------------------------------------------

struct Candidate {
    float angle = 0;
    float power = 0;
    Shot shot;
};

// Moves all `size` bytes through `op` (read or write), going on after interruptions.
template <class Op>
bool whole(int fd, char* p, size_t size, Op op) {
    while (size > 0) {
        ssize_t n = op(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool writeAll(int fd, const void* data, size_t size) {
    return whole(fd, static_cast<char*>(const_cast<void*>(data)), size,
                 [](int f, char* p, size_t n) { return ::write(f, p, n); });
}

bool readAll(int fd, void* data, size_t size) {
    return whole(fd, static_cast<char*>(data), size, [](int f, char* p, size_t n) { return ::read(f, p, n); });
}

// A forked copy dies with the process that made it, and gives up after `seconds`.
void becomeCopy(unsigned seconds) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    alarm(seconds);
}

// Shots tried at once by one hole's worker (more when there are fewer holes than cores).
int g_shotJobs = 1;

// Plays each of `shots` in a copy of this process of its own (up to g_shotJobs at once); a copy
// that fails gives a shot that never ended.
std::vector<Candidate> tryShots(std::vector<Candidate> shots) {
    struct Running {
        pid_t pid;
        int fd;
        size_t index;
    };
    std::vector<Running> running;
    auto collect = [&](const Running& r) {
        Shot s;
        if (readAll(r.fd, &s, sizeof s)) shots[r.index].shot = s;
        ::close(r.fd);
        int status = 0;
        while (waitpid(r.pid, &status, 0) < 0 && errno == EINTR) {
        }
    };
    for (size_t i = 0; i < shots.size(); ++i) {
        if (static_cast<int>(running.size()) >= g_shotJobs) {
            collect(running.front());
            running.erase(running.begin());
        }
        int fds[2];
        if (pipe(fds) != 0) continue;
        pid_t pid = fork();
        if (pid == 0) {
            becomeCopy(300);
            ::close(fds[0]);
            Shot s = playShot(shots[i].angle, shots[i].power);
            writeAll(fds[1], &s, sizeof s);
            _exit(0);
        }
        ::close(fds[1]);
        if (pid < 0) {
            ::close(fds[0]);
            continue;
        }
        running.push_back({pid, fds[0], i});
    }
    for (const Running& r : running) collect(r);
    return shots;
}

float flagX() { return game()->getFlagSprite()->getb2body()->GetPosition().x; }
b2Vec2 flagAt() { return game()->getFlagSprite()->getb2body()->GetPosition(); }

// The grid of shots a player could make from where the ball lies. On the green the putter always
// points at the flag's side, so only the power varies.
std::vector<Candidate> gridFromHere() {
    std::vector<Candidate> out;
    const bool onGreen = game()->isOnGreen(ball());
    const bool right = ballAt().x < flagX();
    if (onGreen) {
        for (float power = 8; power <= kMaxPower; power += 3) out.push_back({right ? 0.0f : 180.0f, power, {}});
        return out;
    }
    // Powers spaced by ratio (a drive's length grows with the power to the 1.25): chips near
    // the cup are as well covered as drives.
    for (float elevation = 10; elevation <= 60; elevation += 10)
        for (float power : kPowers)
            out.push_back({right ? -elevation : -180.0f + elevation, power, {}});
    return out;
}

// How good a lie is: the strokes counted so far and a guess of those still to come.
double valueOf(const Shot& s) {
    if (s.holed) return s.strokes;
    if (!s.ended) return 1e6;
    const b2Vec2 f = flagAt();
    const double d = std::hypot(s.x - f.x, s.y - f.y);
    return s.strokes + (s.onGreen ? 1.0 : 1.6) + d / 100.0;
}

// A shot that leaves the ball where it was (a tap against a wall, a ball back from the water).
bool goesNowhere(const Shot& s, b2Vec2 from) {
    return !s.holed && s.ended && std::hypot(s.x - from.x, s.y - from.y) < 1.0;
}

// As valueOf, for a player who knows where the ball lies: a shot that goes nowhere wastes its
// stroke and solves nothing.
double valueFrom(const Shot& s, b2Vec2 from) { return valueOf(s) + (goesNowhere(s, from) ? 1.0 : 0.0); }

// When every shot tried at the flag goes nowhere (the ball lies at the foot of a wall), a player
// tries it steeply, and backs out the other way.
void addEscapes(std::vector<Candidate>* tried, b2Vec2 from) {
    for (const Candidate& c : *tried)
        if (!goesNowhere(c.shot, from)) return;
    const bool right = from.x < flagX();
    std::vector<Candidate> escape;
    for (float power : {8.0f, 16.0f, 31.0f}) {
        for (float elevation : {75.0f, 85.0f}) escape.push_back({right ? -elevation : -180.0f + elevation, power, {}});
        for (float elevation : {30.0f, 50.0f}) escape.push_back({right ? -180.0f + elevation : -elevation, power * 0.5f, {}});
    }
    for (const Candidate& c : tryShots(escape)) tried->push_back(c);
}

// A careful player knows their own miss: of the few best shots tried, the one whose outcome holds
// up when struck a little weaker, stronger, higher or lower (by the usual errors) is the one to play, not
// the one that only works when struck exactly (just short of the water's edge, a chip that holes
// only when perfect).
// `top` of the best are tried again, each struck off by the usual error in aim and power: four
// misses one standard error away, then `drawn` more drawn from the player's error (a fixed seed).
Candidate robustBest(std::vector<Candidate> tried, b2Vec2 from, size_t top = 3, int drawn = 0) {
    if (tried.empty()) return {};
    std::sort(tried.begin(), tried.end(),
              [&](const Candidate& a, const Candidate& b) { return valueFrom(a.shot, from) < valueFrom(b.shot, from); });
    top = std::min(top, tried.size());
    const int perShot = 4 + drawn;
    std::mt19937_64 rng(7);
    std::normal_distribution<float> aim(0.0f, kAimError), power(0.0f, kPowerError);
    std::vector<Candidate> misses;
    for (size_t i = 0; i < top; ++i) {
        const Candidate& c = tried[i];
        auto miss = [&](float da, float dp) {
            misses.push_back({c.angle + da, std::max(0.5f, std::min(kMaxPower, c.power * (1.0f + dp))), {}});
        };
        miss(0, -kPowerError);
        miss(0, kPowerError);
        miss(-kAimError, 0);
        miss(kAimError, 0);
        for (int k = 0; k < drawn; ++k) miss(aim(rng), power(rng));
    }
    misses = tryShots(misses);
    size_t pick = 0;
    double pickValue = 1e18;
    for (size_t i = 0; i < top; ++i) {
        double v = valueFrom(tried[i].shot, from);
        for (int m = 0; m < perShot; ++m) v += valueFrom(misses[perShot * i + m].shot, from);
        v /= perShot + 1;
        if (v < pickValue) {
            pickValue = v;
            pick = i;
        }
    }
    return tried[pick];
}

// The best shot a careful player finds from here: a coarse grid, then the aims and powers around
// its best (cheaper than the full grid, and as good where it matters).
Candidate carefulBest() {
    const bool onGreen = game()->isOnGreen(ball());
    const bool right = ballAt().x < flagX();
    std::vector<Candidate> coarse;
    if (onGreen) {
        for (float power = 8; power <= kMaxPower; power += 9) coarse.push_back({right ? 0.0f : 180.0f, power, {}});
    } else {
        for (float elevation = 20; elevation <= 60; elevation += 20)
            for (float power : {3.0f, 6.0f, 11.0f, 19.0f, 31.0f, 48.0f, 80.0f})
                coarse.push_back({right ? -elevation : -180.0f + elevation, power, {}});
    }
    const b2Vec2 from = ballAt();
    std::vector<Candidate> tried = tryShots(coarse);
    if (tried.empty()) return {};
    auto byValue = [&](const Candidate& a, const Candidate& b) { return valueFrom(a.shot, from) < valueFrom(b.shot, from); };
    if (!onGreen) addEscapes(&tried, from);
    Candidate pick = *std::min_element(tried.begin(), tried.end(), byValue);
    if (pick.shot.holed) return robustBest(tried, from);
    std::vector<Candidate> near;
    const float dp = onGreen ? 4.0f : 0.18f * pick.power;
    for (float da : onGreen ? std::vector<float>{0.0f} : std::vector<float>{-10.0f, 0.0f, 10.0f})
        for (float p : {-dp, dp}) {
            const float power = pick.power + p;
            if (power <= 0 || power > kMaxPower) continue;
            near.push_back({pick.angle + da, power, {}});
        }
    for (float da : onGreen ? std::vector<float>{} : std::vector<float>{-10.0f, 10.0f}) near.push_back({pick.angle + da, pick.power, {}});
    for (const Candidate& c : tryShots(near)) tried.push_back(c);
    return robustBest(tried, from);
}

// ---- setting up a hole in this process ------------------------------------------------------

int threads() {
    std::error_code ec;
    int n = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/self/task", ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec))
        ++n;
    return n > 0 ? n : 1;
}

struct HoleSession {
    ct::EngineSession* session = nullptr;
    ~HoleSession() {
        if (session) {
            game()->shutdown();
            DataController::resetForTests();
            delete session;
        }
    }
    bool open(const Settings& settings, const HoleId& id, std::string* error) {
        CCLogSetQuiet(true);
        session = new ct::EngineSession();
        // No sound (and no audio thread: the shots are tried in forked copies of this process).
        CocosDenshion::SimpleAudioEngine::setBackendFactory(
            [] { return static_cast<CocosDenshion::AudioBackend*>(new CocosDenshion::SilentAudioBackend()); });
        play::install();  // the widgets reach this hole, as after the game's start-up
        CCFileUtils::setResourcePath(settings.resources.c_str());
        for (const char* sheet : {"MainSpriteSheet-hd.plist", "MainSpriteSheet.plist"}) {
            if (std::filesystem::exists(settings.resources + "/" + sheet)) {
                CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(sheet);
                break;
            }
        }
        DataController::initLevels();
        CCString level(id.level), world(id.world);
        DataController::setToLevel(&level);
        DataController::setToWorld(&world);
        if (!game()->loadLevel(&level, &world)) {
            *error = id.world + "/" + id.level + " does not load";
            return false;
        }
        CCDirector::sharedDirector()->runWithScene(GameScene::node());
        ct::stepFrame(0);
        if (!ct::runUntil([] { return game()->getCanAdjust(); }, 10.0f)) {
            *error = id.world + "/" + id.level + ": the opening flight does not end";
            return false;
        }
        ct::runFor(1.0f);
        untilReady();
        if (!shownReady()) {
            *error = id.world + "/" + id.level + ": the ball does not come to rest on the tee";
            return false;
        }
        // Nobody looks at the frames: the hole plays on undrawn (the game's tick and its physics
        // do not depend on the drawing), which spares every forked copy the drawing's memory.
        CCDirector::sharedDirector()->getRunningScene()->setIsVisible(false);
        if (threads() != 1) {
            *error = "the hole runs " + std::to_string(threads()) + " threads: its shots cannot be tried in copies";
            return false;
        }
        return true;
    }
};

int parOf(const HoleId& id) {
    CCString level(id.level), world(id.world);
    CCString* par = DataController::getParForLevelAndWorld(&level, &world);
    return par ? par->toInt() : 0;
}

int hazardsOf(const Settings& settings, const HoleId& id) {
    std::string text;
    CCFileUtils::readFile(settings.resources + "/" + id.world + "/" + id.level + "/" + id.level + "-dynamic.level", &text);
    int n = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        for (const char* word : {"WATER{", "SAND{", "POWER{"})
            if (line.find(word) != std::string::npos) ++n;
    return n;
}

// What a played-out copy of the hole reports back.
struct RoundResult {
    int strokes = 0;
    bool holed = false;
    bool ace = false;  // holed with the first stroke
    int shots = 0;
    int moved = 0;
    float settle[64];
    int awardCount = 0;  // the award player's round: the awards granted for it
    int awards[16];
};

// Set in a hole's worker when its shots are traced: "World32/Level1 round 3".
std::string g_traceLabel;

void traceShot(int shot, const Candidate& meant, float angle, float power, const Shot& s) {
    if (g_traceLabel.empty()) return;
    char line[256];
    const int n = std::snprintf(line, sizeof line,
                                "trace %s shot %d: meant %.1f deg %.1f, struck %.1f deg %.1f -> (%.1f, %.1f) count %d%s%s%s%s"
                                " [tried: (%.1f, %.1f) count %d%s]\n",
                                g_traceLabel.c_str(), shot, meant.angle, meant.power, angle, power, s.x, s.y, s.strokes,
                                s.holed ? " holed" : "", s.onGreen ? " green" : "", s.ended ? "" : " still moving",
                                s.moved ? " moved after rest" : "",
                                meant.shot.x, meant.shot.y, meant.shot.strokes, meant.shot.holed ? " holed" : "");
    if (n > 0) writeAll(2, line, std::min(static_cast<size_t>(n), sizeof line - 1));
}

// The grid player from the tee: the best of the grid each time. `tee` is the grid tried there.
RoundResult gridRound(const std::vector<Candidate>& tee, int cap) {
    RoundResult r;
    std::vector<Candidate> tried = tee;
    while (!game()->getIsFinished() && game()->getLevelShotsTaken() < cap) {
        const b2Vec2 from = ballAt();
        if (tried.empty()) {
            tried = tryShots(gridFromHere());
            if (!game()->isOnGreen(ball())) addEscapes(&tried, from);
        }
        const Candidate* pick = nullptr;
        for (const Candidate& c : tried)
            if (!pick || valueFrom(c.shot, from) < valueFrom(pick->shot, from)) pick = &c;
        if (!pick) break;
        Shot s = playShot(pick->angle, pick->power);
        traceShot(r.shots + 1, *pick, pick->angle, pick->power, s);
        if (r.shots < 64) r.settle[r.shots] = s.settle;
        ++r.shots;
        if (!s.ended) untilReady();
        tried.clear();
    }
    r.holed = game()->getIsFinished();
    r.strokes = game()->getLevelShotsTaken();
    return r;
}

// The award player's shot: the lowest count it can find from here on a fine grid of aims and
// powers, refined around the best few (an ace, a bubble taken on the way, a chip that drops).
Candidate fineBest() {
    const b2Vec2 from = ballAt();
    const bool onGreen = game()->isOnGreen(ball());
    const bool right = from.x < flagX();
    std::vector<Candidate> grid;
    if (onGreen) {
        for (float power = 2; power <= kMaxPower; power += 1) grid.push_back({right ? 0.0f : 180.0f, power, {}});
    } else {
        for (float elevation = 4; elevation <= 86; elevation += 2)
            for (int k = 0; k < 30; ++k)
                grid.push_back({right ? -elevation : -180.0f + elevation,
                                3.0f * std::pow(kMaxPower / 3.0f, static_cast<float>(k) / 29.0f), {}});
    }
    std::vector<Candidate> tried = tryShots(grid);
    if (!onGreen) addEscapes(&tried, from);
    auto byValue = [&](const Candidate& a, const Candidate& b) { return valueFrom(a.shot, from) < valueFrom(b.shot, from); };
    // Refined: the best six, and the six that came to rest nearest the flag (an ace's window is
    // narrow, and the shots around it may stop anywhere near the cup).
    std::vector<Candidate> seeds;
    std::sort(tried.begin(), tried.end(), byValue);
    seeds.assign(tried.begin(), tried.begin() + std::min<size_t>(6, tried.size()));
    const b2Vec2 flag = flagAt();
    auto nearFlag = [&](const Candidate& c) { return c.shot.ended ? std::hypot(c.shot.x - flag.x, c.shot.y - flag.y) : 1e9; };
    std::sort(tried.begin(), tried.end(), [&](const Candidate& a, const Candidate& b) { return nearFlag(a) < nearFlag(b); });
    seeds.insert(seeds.end(), tried.begin(), tried.begin() + std::min<size_t>(6, tried.size()));
    std::vector<Candidate> near;
    for (const Candidate& c : seeds) {
        for (float da : onGreen ? std::vector<float>{0.0f} : std::vector<float>{-1.5f, -1, -0.5f, 0, 0.5f, 1, 1.5f})
            for (float f = 0.94f; f <= 1.061f; f += 0.02f)
                if (da != 0 || std::fabs(f - 1.0f) > 0.001f)
                    near.push_back({c.angle + da, std::min(kMaxPower, c.power * f), {}});
    }
    for (const Candidate& c : tryShots(near)) tried.push_back(c);
    return tried.empty() ? Candidate{} : *std::min_element(tried.begin(), tried.end(), byValue);
}

// Every award number of the game (they run from 1155542 to 1156052 in steps of ten).
template <class F>
void forEachAward(F f) {
    for (int a = 1155542; a <= 1156052; a += 10) f(a);
}

// The award player's round, then the game's after-hole rules on its count: which awards it earns.
RoundResult awardRound(int cap, const std::string& level, const std::string& world) {
    RoundResult r;
    while (!game()->getIsFinished() && game()->getLevelShotsTaken() < cap) {
        const Candidate pick = fineBest();
        Shot s = playShot(pick.angle, pick.power);
        traceShot(r.shots + 1, pick, pick.angle, pick.power, s);
        ++r.shots;
        if (!s.ended) untilReady();
    }
    r.holed = game()->getIsFinished();
    r.strokes = game()->getLevelShotsTaken();
    if (!r.holed) return r;
    // Nothing held before (the award marks of this scratch home are shared by the holes).
    CCUserDefault* store = CCUserDefault::sharedUserDefault();
    forEachAward([&](int a) { store->setBoolForKey(("Ach" + std::to_string(a)).c_str(), false); });
    DataController::checkAfterLevelAchievements(r.strokes, level, world, game()->getHasHitGreen());
    forEachAward([&](int a) {
        if (r.awardCount < 16 && DataController::isAchievementUnlocked(std::to_string(a).c_str())) r.awards[r.awardCount++] = a;
    });
    return r;
}

// One round of the human-like player: the best shot of the grid, missed a little.
RoundResult humanRound(const Candidate& teePick, int cap, std::mt19937_64& rng) {
    RoundResult r;
    std::normal_distribution<float> aim(0.0f, kAimError), power(0.0f, kPowerError);
    bool first = true;
    while (!game()->getIsFinished() && game()->getLevelShotsTaken() <= cap) {
        const Candidate pick = first ? teePick : carefulBest();
        first = false;
        const float a = pick.angle + aim(rng);
        const float p = std::min(kMaxPower, std::max(0.5f, pick.power * (1.0f + power(rng))));
        Shot s = playShot(a, p);
        traceShot(r.shots + 1, pick, a, p, s);
        if (r.shots < 64) r.settle[r.shots] = s.settle;
        ++r.shots;
        if (r.shots == 1 && s.holed) r.ace = true;  // holed with the first stroke
        if (s.moved) ++r.moved;
        if (!s.ended) untilReady();
    }
    r.holed = game()->getIsFinished();
    r.strokes = game()->getLevelShotsTaken();
    return r;
}

template <class F>
bool inChild(F play, RoundResult* out) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid_t pid = fork();
    if (pid == 0) {
        becomeCopy(3600);
        ::close(fds[0]);
        RoundResult r = play();
        writeAll(fds[1], &r, sizeof r);
        _exit(0);
    }
    ::close(fds[1]);
    bool ok = false;
    if (pid > 0) {
        ok = readAll(fds[0], out, sizeof *out);
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    ::close(fds[0]);
    return ok;
}

double quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    if (q == 0.5) {
        size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
    }
    size_t rank = static_cast<size_t>(std::ceil(q * static_cast<double>(v.size())));
    return v[std::min(v.size(), std::max<size_t>(rank, 1)) - 1];
}

uint64_t seedOf(uint64_t base, const HoleId& id, int round) {
    uint64_t h = 1469598103934665603ull ^ base;
    for (char c : id.world + "/" + id.level) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h ^ (static_cast<uint64_t>(round) * 0x9E3779B97F4A7C15ull);
}

// Whether the award player plays this hole too.
bool awardPlays(const Settings& settings, const HoleId& id) {
    const std::string name = id.world + "/" + id.level;
    return std::find(settings.awardHoles.begin(), settings.awardHoles.end(), name) != settings.awardHoles.end();
}

// Measures one hole in this process (its engine is set up and dropped here).
bool measureHole(const Settings& settings, const HoleId& id, HoleRow* row, std::string* error) {
    HoleSession hole;
    if (!hole.open(settings, id, error)) return false;
    row->course = id.world;
    row->pack = id.pack;
    row->hole = std::atoi(id.level.c_str() + 5);
    row->par = parOf(id);
    row->hazards = hazardsOf(settings, id);
    if (row->par <= 0) {
        *error = id.world + "/" + id.level + " has no par in the level list";
        return false;
    }
    const b2Vec2 tee = ballAt();
    const float forward = tee.x < flagX() ? 1.0f : -1.0f;
    const std::vector<Candidate> teeShots = tryShots(gridFromHere());

    // Short drives (a third of the power or less): at least one must stay ahead of the tee.
    bool anyAhead = false;
    for (const Candidate& c : teeShots)
        if (c.power <= kMaxPower / 3 && c.shot.ended && (c.shot.holed || (c.shot.x - tee.x) * forward > 3.0f))
            anyAhead = true;
    row->shortShotsReturn = !anyAhead;

    RoundResult grid;
    const int gridCap = row->par + 4;
    if (settings.trace) g_traceLabel = id.world + "/" + id.level + " grid";
    if (!inChild([&] { return gridRound(teeShots, gridCap); }, &grid)) {
        *error = id.world + "/" + id.level + ": the grid player's round failed";
        return false;
    }
    row->gridStrokes = grid.holed ? grid.strokes : row->par + 5;

    const std::string name = id.world + "/" + id.level;
    if (awardPlays(settings, id)) {
        RoundResult award;
        if (settings.trace) g_traceLabel = name + " award";
        // Its fine grids are long: a few of their shots at once.
        const int shotJobs = g_shotJobs;
        g_shotJobs = std::max(g_shotJobs, 3);
        const bool played = inChild([&] { return awardRound(row->par + 4, id.level, id.world); }, &award);
        g_shotJobs = shotJobs;
        if (!played) {
            *error = name + ": the award player's round failed";
            return false;
        }
        row->awardPlayed = true;
        row->awardStrokes = award.strokes;
        for (int i = 0; i < award.awardCount; ++i) row->awards += (i ? "," : "") + std::to_string(award.awards[i]);
    }

    // The human-like player's drive: the grid's best that holds up (the same for every round; it
    // is chosen once, so it is weighed more carefully than the shots of a round).
    const Candidate teePick = robustBest(teeShots, tee, 6, 12);
    std::vector<double> strokes, settle;
    int aces = 0, over = 0, moved = 0, shots = 0;
    const int cap = row->par + 6;
    for (int round = 0; round < settings.rounds; ++round) {
        std::mt19937_64 rng(seedOf(settings.seed, id, round));
        if (settings.trace) g_traceLabel = id.world + "/" + id.level + " round " + std::to_string(round);
        RoundResult r;
        if (!inChild([&] { return humanRound(teePick, cap, rng); }, &r)) {
            *error = id.world + "/" + id.level + ": round " + std::to_string(round) + " failed";
            return false;
        }
        const bool finished = r.holed && r.strokes <= cap;
        strokes.push_back(finished ? r.strokes : cap + 1);
        if (!finished) ++over;
        if (r.ace) ++aces;
        moved += r.moved;
        shots += r.shots;
        for (int i = 0; i < std::min(r.shots, 64); ++i) settle.push_back(r.settle[i]);
    }
    const double n = settings.rounds > 0 ? settings.rounds : 1;
    row->rounds = settings.rounds;
    row->shots = shots;
    row->humanMedian = quantile(strokes, 0.5);
    row->humanP90 = quantile(strokes, 0.9);
    row->aceShare = aces / n;
    row->overPar6Share = over / n;
    row->settleMedianS = quantile(settle, 0.5);
    row->movedAfterRestShare = shots > 0 ? static_cast<double>(moved) / shots : 0;
    return true;
}

// The award player's columns: its count and the awards ("-" for a hole it did not play, or no award).
std::string awardBest(const HoleRow& r) { return r.awardPlayed ? std::to_string(r.awardStrokes) : "-"; }
std::string awardList(const HoleRow& r) { return r.awardPlayed && !r.awards.empty() ? r.awards : "-"; }

void readAwardColumns(const char* best, const char* awards, HoleRow* r) {
    r->awardPlayed = std::strcmp(best, "-") != 0;
    r->awardStrokes = r->awardPlayed ? std::atoi(best) : 0;
    r->awards = r->awardPlayed && std::strcmp(awards, "-") != 0 ? awards : "";
}

std::string rowLine(const HoleRow& r) {
    char buf[640];
    std::snprintf(buf, sizeof buf, "%s %d %d %d %d %.4f %.4f %.6f %.6f %.4f %.6f %d %d %d %d %s %s", r.course.c_str(),
                  r.pack, r.hole, r.par, r.gridStrokes, r.humanMedian, r.humanP90, r.aceShare, r.overPar6Share,
                  r.settleMedianS, r.movedAfterRestShare, r.shortShotsReturn ? 1 : 0, r.hazards, r.rounds, r.shots,
                  awardBest(r).c_str(), awardList(r).c_str());
    return buf;
}

bool parseRowLine(const std::string& line, HoleRow* r) {
    char course[64], best[16], awards[200];
    int ret = 0;
    if (std::sscanf(line.c_str(), "%63s %d %d %d %d %lf %lf %lf %lf %lf %lf %d %d %d %d %15s %199s", course, &r->pack,
                    &r->hole, &r->par, &r->gridStrokes, &r->humanMedian, &r->humanP90, &r->aceShare,
                    &r->overPar6Share, &r->settleMedianS, &r->movedAfterRestShare, &ret, &r->hazards, &r->rounds,
                    &r->shots, best, awards) != 17)
        return false;
    r->course = course;
    r->shortShotsReturn = ret != 0;
    readAwardColumns(best, awards, r);
    return true;
}

}  // namespace

std::vector<HoleId> levelListHoles(const std::string& resources) {
    std::vector<HoleId> holes;
    CCPlistDictionary* levels = CCFileUtils::dictionaryWithContentsOfFile((resources + "/Levels.plist").c_str());
    if (!levels) return holes;
    for (int group = 0; group <= 9; ++group) {
        CCPlistArray* worlds = dynamic_cast<CCPlistArray*>(levels->objectForKey("LevelGroup" + std::to_string(group)));
        if (!worlds) continue;
        for (unsigned int i = 0; i < worlds->count(); ++i) {
            CCString* world = dynamic_cast<CCString*>(worlds->getObjectAtIndex(i));
            if (!world) continue;
            for (int n = 1; n <= 9; ++n) {
                std::string level = "Level" + std::to_string(n);
                if (levels->objectForKey(world->m_sString + "/" + level + "/Par"))
                    holes.push_back({world->m_sString, level, group});
            }
        }
    }
    levels->release();
    return holes;
}

std::vector<HoleRow> measureHoles(const Settings& settings, const std::vector<HoleId>& holes,
                                  std::vector<std::string>* errors) {
    struct Worker {
        pid_t pid;
        int fd;
        size_t index;
        std::string text;
    };
    std::vector<std::string> lines(holes.size());
    std::vector<Worker> running;
    size_t next = 0, done = 0;
    // The holes the award player plays too take longest: they start first, so that none of them is
    // left running alone at the end.
    std::vector<size_t> order;
    for (int award = 1; award >= 0; --award)
        for (size_t i = 0; i < holes.size(); ++i) {
            if (awardPlays(settings, holes[i]) == (award == 1)) order.push_back(i);
        }
    const int jobs = std::max(1, settings.jobs);
    g_shotJobs = std::max(1, jobs / std::max(1, std::min(jobs, static_cast<int>(holes.size()))));
    while (next < holes.size() || !running.empty()) {
        while (next < holes.size() && static_cast<int>(running.size()) < jobs) {
            int fds[2];
            if (pipe(fds) != 0) {
                errors->push_back("cannot start a worker: " + std::string(std::strerror(errno)));
                return {};
            }
            std::fflush(nullptr);
            pid_t pid = fork();
            if (pid == 0) {
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                ::close(fds[0]);
                HoleRow row;
                std::string error;
                std::string text =
                    measureHole(settings, holes[order[next]], &row, &error) ? "R " + rowLine(row) : "E " + error;
                writeAll(fds[1], text.data(), text.size());
                _exit(0);
            }
            ::close(fds[1]);
            if (pid < 0) {
                ::close(fds[0]);
                errors->push_back("cannot start a worker: " + std::string(std::strerror(errno)));
                return {};
            }
            running.push_back({pid, fds[0], order[next], {}});
            ++next;
        }
        std::vector<pollfd> polls;
        for (const Worker& w : running) polls.push_back({w.fd, POLLIN, 0});
        if (poll(polls.data(), polls.size(), -1) < 0 && errno != EINTR) break;
        for (size_t i = 0; i < polls.size(); ++i) {
            if (!(polls[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Worker& w = running[i];
            char buf[4096];
            ssize_t n = ::read(w.fd, buf, sizeof buf);
            if (n > 0) {
                w.text.append(buf, static_cast<size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            ::close(w.fd);
            int status = 0;
            while (waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
            }
            const HoleId& id = holes[w.index];
            if (w.text.empty())
                lines[w.index] = "E " + id.world + "/" + id.level + ": the worker stopped (status " +
                                 std::to_string(status) + ")";
            else
                lines[w.index] = w.text;
            w.fd = -1;
            ++done;
            if (settings.progress)
                std::fprintf(stderr, "course_report: %zu/%zu holes: %s\n", done, holes.size(),
                             lines[w.index].c_str());
        }
        running.erase(std::remove_if(running.begin(), running.end(), [](const Worker& w) { return w.fd < 0; }),
                      running.end());
    }
    std::vector<HoleRow> rows;
    for (const std::string& line : lines) {
        HoleRow row;
        if (line.rfind("R ", 0) == 0 && parseRowLine(line.substr(2), &row))
            rows.push_back(row);
        else
            errors->push_back(line.size() > 2 ? line.substr(2) : "a worker gave no answer");
    }
    return rows;
}

// ---- files -------------------------------------------------------------------------------------

std::string toJson(const std::vector<HoleRow>& rows) {
    yajl_gen g = yajl_gen_alloc(nullptr);
    yajl_gen_config(g, yajl_gen_beautify, 1);
    auto key = [&](const char* k) { yajl_gen_string(g, reinterpret_cast<const unsigned char*>(k), std::strlen(k)); };
    auto num = [&](const char* k, double v, int digits) {
        key(k);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*f", digits, v);
        yajl_gen_number(g, buf, std::strlen(buf));
    };
    auto integer = [&](const char* k, long long v) {
        key(k);
        yajl_gen_integer(g, v);
    };
    yajl_gen_array_open(g);
    for (const HoleRow& r : rows) {
        yajl_gen_map_open(g);
        key("course");
        yajl_gen_string(g, reinterpret_cast<const unsigned char*>(r.course.data()), r.course.size());
        integer("hole", r.hole);
        integer("par", r.par);
        integer("grid_strokes", r.gridStrokes);
        num("human_median", r.humanMedian, 1);
        num("human_p90", r.humanP90, 1);
        num("ace_share", r.aceShare, 4);
        num("over_par6_share", r.overPar6Share, 4);
        num("settle_median_s", r.settleMedianS, 3);
        num("moved_after_rest_share", r.movedAfterRestShare, 4);
        integer("pack", r.pack);
        integer("hazards", r.hazards);
        key("short_shots_return");
        yajl_gen_bool(g, r.shortShotsReturn);
        integer("rounds", r.rounds);
        integer("shots", r.shots);
        key("award_strokes");
        if (r.awardPlayed)
            yajl_gen_integer(g, r.awardStrokes);
        else
            yajl_gen_null(g);
        key("awards");
        yajl_gen_array_open(g);
        std::istringstream list(r.awards);
        for (std::string a; std::getline(list, a, ',');) yajl_gen_integer(g, std::atoi(a.c_str()));
        yajl_gen_array_close(g);
        yajl_gen_map_close(g);
    }
    yajl_gen_array_close(g);
    const unsigned char* buf = nullptr;
    size_t len = 0;
    yajl_gen_get_buf(g, &buf, &len);
    std::string out(reinterpret_cast<const char*>(buf), len);
    yajl_gen_free(g);
    return out;
}

std::string toTable(const std::vector<HoleRow>& rows) {
    std::ostringstream out;
    out << "# Course report: every hole played by the grid player and by the human-like player\n"
           "# (aim off by 1.5 degrees, power by 4 percent, fixed seed). Made by scripts/course-report.\n"
           "#   grid    strokes of the grid player (par + 5: not holed)\n"
           "#   med p90 the human-like player's strokes (par + 7 for a round past par + 6)\n"
           "#   ace     share of rounds holed in one      over6  share of rounds past par + 6\n"
           "#   settle  median seconds from strike to rest moved  share of shots that moved after rest\n"
           "#   pk hz   course pack, water pits + sand traps + bubbles   back  short drives roll back\n"
           "#   best    the award player's count on a hole an award names   awards  the awards its round earned\n";
    char buf[512];
    std::snprintf(buf, sizeof buf, "%-8s %4s %3s %4s %5s %5s %6s %6s %6s %6s %2s %2s %4s %6s %5s %4s %s\n", "course",
                  "hole", "par", "grid", "med", "p90", "ace", "over6", "settle", "moved", "pk", "hz", "back", "rounds",
                  "shots", "best", "awards");
    out << buf;
    for (const HoleRow& r : rows) {
        std::snprintf(buf, sizeof buf, "%-8s %4d %3d %4d %5.1f %5.1f %6.3f %6.3f %6.2f %6.3f %2d %2d %4s %6d %5d %4s %s\n",
                      r.course.c_str(), r.hole, r.par, r.gridStrokes, r.humanMedian, r.humanP90, r.aceShare,
                      r.overPar6Share, r.settleMedianS, r.movedAfterRestShare, r.pack, r.hazards,
                      r.shortShotsReturn ? "yes" : "no", r.rounds, r.shots, awardBest(r).c_str(), awardList(r).c_str());
        out << buf;
    }
    return out.str();
}

std::vector<HoleRow> parseTable(const std::string& text) {
    std::vector<HoleRow> rows;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("World", 0) != 0) continue;
        HoleRow r;
        char course[64], back[8], best[16] = "-", awards[200] = "-";
        const int n = std::sscanf(line.c_str(), "%63s %d %d %d %lf %lf %lf %lf %lf %lf %d %d %7s %d %d %15s %199s", course,
                                  &r.hole, &r.par, &r.gridStrokes, &r.humanMedian, &r.humanP90, &r.aceShare,
                                  &r.overPar6Share, &r.settleMedianS, &r.movedAfterRestShare, &r.pack, &r.hazards, back,
                                  &r.rounds, &r.shots, best, awards);
        if (n < 15) continue;
        r.course = course;
        r.shortShotsReturn = std::string(back) == "yes";
        readAwardColumns(best, awards, &r);
        rows.push_back(r);
    }
    return rows;
}

// ---- targets -----------------------------------------------------------------------------------

// The awards the game grants for playing a given hole in a given way, and "All Aces": Parkland
// played in under 10 without power-ups.
std::vector<HoleAward> holeAwards() {
    const std::pair<const char*, int> named[] = {
        {"World3/Level1", 1155572},  {"World11/Level2", 1155732}, {"World13/Level6", 1155762},
        {"World13/Level7", 1155772}, {"World26/Level8", 1155922}, {"World34/Level7", 1155962},
        {"World28/Level3", 1156002}, {"World35/Level9", 1156032}, {"World30/Level4", 1156042},
        {"World31/Level3", 1156052}};
    std::vector<HoleAward> out;
    for (const auto& [hole, award] : named) out.push_back({hole, award, "", 0});
    out.push_back({"World32", 1155972, "", 10});
    for (auto& a : out) {
        CCString number(std::to_string(a.award).c_str());
        a.title = DataController::getAchievementDescriptionForAchievement(&number);
    }
    return out;
}

Verdict checkTargets(const std::vector<HoleRow>& rows, const std::vector<std::string>& aceHoles,
                     const std::vector<HoleAward>& awards) {
    Verdict v;
    auto figure = [&](bool holds, const std::string& text) {
        v.lines.push_back(std::string(holds ? "holds " : "FAILS ") + text);
        if (!holds) v.holds = false;
    };
    auto name = [](const HoleRow& r) { return r.course + "/Level" + std::to_string(r.hole); };
    auto share = [](int part, size_t whole) { return whole ? static_cast<double>(part) / whole : 0.0; };
    char buf[512];
    const size_t n = rows.size();

    int overPar = 0, nearPar = 0;
    std::string overList;
    for (const HoleRow& r : rows) {
        if (r.gridStrokes > r.par) {
            ++overPar;
            if (overList.size() < 200) overList += " " + name(r);
        }
        if (r.gridStrokes == r.par || r.gridStrokes == r.par - 1) ++nearPar;
    }
    std::snprintf(buf, sizeof buf, "grid player in par or better on every hole: %d over par%s", overPar,
                  overList.c_str());
    figure(overPar == 0, buf);
    std::snprintf(buf, sizeof buf, "grid player at par or one under on >= 80%% of the holes: %.1f%%",
                  100 * share(nearPar, n));
    figure(share(nearPar, n) >= 0.8, buf);

    int within = 0, atOrAbove = 0;
    for (const HoleRow& r : rows) {
        if (std::fabs(r.humanMedian - r.par) <= 1.0) ++within;
        if (r.humanMedian >= r.par) ++atOrAbove;
    }
    std::snprintf(buf, sizeof buf, "human-like median within one stroke of par on >= 80%% of the holes: %.1f%%",
                  100 * share(within, n));
    figure(share(within, n) >= 0.8, buf);
    std::snprintf(buf, sizeof buf, "human-like median at par or above on >= 50%% of the holes: %.1f%%",
                  100 * share(atOrAbove, n));
    figure(share(atOrAbove, n) >= 0.5, buf);

    double aceRounds = 0, allRounds = 0, worstAce = 0;
    std::string worstAceHole, undesigned;
    std::map<std::string, int> aceHolesPerCourse;
    for (const std::string& a : aceHoles) ++aceHolesPerCourse[a.substr(0, a.find('/'))];
    int undesignedCount = 0;
    for (const HoleRow& r : rows) {
        aceRounds += r.aceShare * r.rounds;
        allRounds += r.rounds;
        if (r.aceShare > worstAce) {
            worstAce = r.aceShare;
            worstAceHole = name(r);
        }
        const bool designed = std::find(aceHoles.begin(), aceHoles.end(), name(r)) != aceHoles.end();
        if (!designed && r.aceShare > 0.05) {
            ++undesignedCount;
            if (undesigned.size() < 200) undesigned += " " + name(r);
        }
    }
    std::snprintf(buf, sizeof buf, "holes in one in <= 3%% of all rounds: %.2f%%",
                  allRounds ? 100 * aceRounds / allRounds : 0.0);
    figure(allRounds == 0 || aceRounds / allRounds <= 0.03, buf);
    std::snprintf(buf, sizeof buf, "no hole above 15%% holes in one: worst %.1f%% (%s)", 100 * worstAce,
                  worstAceHole.c_str());
    figure(worstAce <= 0.15, buf);
    int crowded = 0;
    for (const auto& [course, count] : aceHolesPerCourse) crowded += count > 1 ? 1 : 0;
    std::snprintf(buf, sizeof buf,
                  "aces chiefly on the holes made for them (at most one a course; others <= 5%%): %d others%s, "
                  "%d courses with more than one",
                  undesignedCount, undesigned.c_str(), crowded);
    figure(undesignedCount == 0 && crowded == 0, buf);

    int traps = 0;
    std::string trapList;
    for (const HoleRow& r : rows)
        if (r.overPar6Share >= 0.05) {
            ++traps;
            if (trapList.size() < 200) trapList += " " + name(r);
        }
    std::snprintf(buf, sizeof buf, "no hole has >= 5%% of rounds past par + 6: %d do%s", traps, trapList.c_str());
    figure(traps == 0, buf);

    std::vector<double> settles;
    double worstSettle = 0;
    std::string worstSettleHole;
    for (const HoleRow& r : rows) {
        settles.push_back(r.settleMedianS);
        if (r.settleMedianS > worstSettle) {
            worstSettle = r.settleMedianS;
            worstSettleHole = name(r);
        }
    }
    // The median over all shots, weighted by each hole's shots, read from the holes' medians.
    double weighted = 0, shots = 0;
    for (const HoleRow& r : rows) {
        weighted += r.settleMedianS * r.shots;
        shots += r.shots;
    }
    const double overall = quantile(settles, 0.5);
    std::snprintf(buf, sizeof buf, "shots settle: median of the holes' medians %.2f s (shot-weighted mean %.2f s) < 6 s",
                  overall, shots ? weighted / shots : 0.0);
    figure(overall < 6.0, buf);
    std::snprintf(buf, sizeof buf, "no hole's median settle above 10 s: worst %.2f s (%s)", worstSettle,
                  worstSettleHole.c_str());
    figure(worstSettle <= 10.0, buf);

    double moved = 0;
    for (const HoleRow& r : rows) moved += r.movedAfterRestShare * r.shots;
    std::snprintf(buf, sizeof buf, "a ball shown ready moves again in < 1%% of shots: %.2f%%",
                  shots ? 100 * moved / shots : 0.0);
    figure(shots == 0 || moved / shots < 0.01, buf);

    int back = 0;
    std::string backList;
    for (const HoleRow& r : rows)
        if (r.shortShotsReturn) {
            ++back;
            if (backList.size() < 200) backList += " " + name(r);
        }
    std::snprintf(buf, sizeof buf, "no tee sends every short drive back: %d do%s", back, backList.c_str());
    figure(back == 0, buf);

    // The packs climb; within a pack the later courses carry more hazards than the first.
    std::map<int, std::pair<double, int>> packOver;
    std::map<int, std::vector<std::string>> packCourses;
    std::map<std::string, int> courseHazards;
    for (const HoleRow& r : rows) {
        packOver[r.pack].first += r.humanMedian - r.par;
        packOver[r.pack].second += 1;
        auto& list = packCourses[r.pack];
        if (std::find(list.begin(), list.end(), r.course) == list.end()) list.push_back(r.course);
        courseHazards[r.course] += r.hazards;
    }
    std::string climb;
    bool climbs = true;
    double previous = -1e9;
    for (const auto& [pack, sum] : packOver) {
        const double mean = sum.second ? sum.first / sum.second : 0;
        std::snprintf(buf, sizeof buf, " pack %d %+.2f", pack, mean);
        climb += buf;
        if (mean <= previous) climbs = false;
        previous = mean;
    }
    figure(climbs, "the packs climb (mean of human-like median minus par):" + climb);
    std::string hazardText;
    bool more = true;
    for (const auto& [pack, list] : packCourses) {
        if (list.empty()) continue;
        const int first = courseHazards[list[0]];
        std::snprintf(buf, sizeof buf, " pack %d: %s %d", pack, list[0].c_str(), first);
        hazardText += buf;
        for (size_t i = 1; i < list.size(); ++i) {
            std::snprintf(buf, sizeof buf, ", %s %d", list[i].c_str(), courseHazards[list[i]]);
            hazardText += buf;
            if (courseHazards[list[i]] <= first) more = false;
        }
        hazardText += ";";
    }
    figure(more, "later courses of a pack carry more hazards than the first:" + hazardText);

    // The awards for a hole played in a given way can be earned on their holes.
    if (!awards.empty()) {
        std::string missing;
        int earned = 0;
        for (const HoleAward& a : awards) {
            std::string best;
            bool got = false;
            if (a.forCourse()) {
                // a course's total: every hole played by the award player
                int total = 0, played = 0, holes = 0;
                for (const HoleRow& r : rows)
                    if (r.course == a.hole) {
                        ++holes;
                        if (r.awardPlayed) ++played, total += r.awardStrokes;
                    }
                if (holes == 0) continue;  // a course this run did not measure
                got = played == holes && total < a.totalUnder;
                best = played == holes ? "total " + std::to_string(total) : "not every hole played";
            } else {
                const HoleRow* row = nullptr;
                for (const HoleRow& r : rows)
                    if (name(r) == a.hole) row = &r;
                if (!row) continue;  // a hole this run did not measure
                got = row->awardPlayed &&
                      ("," + row->awards + ",").find("," + std::to_string(a.award) + ",") != std::string::npos;
                best = row->awardPlayed ? "best " + std::to_string(row->awardStrokes) : "not played";
            }
            if (got) {
                ++earned;
            } else if (missing.size() < 300) {
                std::snprintf(buf, sizeof buf, " \"%s\" on %s (%s)", a.title.c_str(), a.hole.c_str(), best.c_str());
                missing += buf;
            }
        }
        std::snprintf(buf, sizeof buf, "the awards that name a hole are earned there by the award player: %d earned", earned);
        figure(missing.empty(), buf + (missing.empty() ? std::string() : ", not earned:" + missing));
    }

    // Not a figure the courses must show: where the gold badge (ten under par) is within reach.
    std::map<std::string, std::pair<int, int>> totals;  // course: grid strokes, par
    std::vector<std::string> order;
    for (const HoleRow& r : rows) {
        if (!totals.count(r.course)) order.push_back(r.course);
        totals[r.course].first += r.gridStrokes;
        totals[r.course].second += r.par;
    }
    std::string gold;
    int goldCourses = 0;
    for (const std::string& c : order)
        if (totals[c].first <= totals[c].second - 10) {
            ++goldCourses;
            std::snprintf(buf, sizeof buf, " %s %+d", c.c_str(), totals[c].first - totals[c].second);
            gold += buf;
        }
    std::snprintf(buf, sizeof buf, "the grid player ends ten or more under par (the gold badge) on %d of %zu courses:",
                  goldCourses, order.size());
    v.notes.push_back(buf + gold);
    return v;
}

}  // namespace coursereport
