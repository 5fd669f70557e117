// Points, sizes and rectangles (design points, y up) and the point helpers.
#pragma once

#include <cmath>

namespace cocos2d {

// Small value types for 2D geometry, followed by free inline helpers that return new values and
// keep no shared state. A rectangle is built from a point and a size and is compared through
// theirs, while its hit tests go through the min/max accessors so that negative sizes work. The
// vector helpers build on one another: length comes from the dot product, and normalising,
// distance and projection come from length or its square.
class CCPoint {
public:
    float x;
    float y;
    CCPoint() : x(0), y(0) {}
    CCPoint(float x_, float y_) : x(x_), y(y_) {}
    static bool CCPointEqualToPoint(const CCPoint& a, const CCPoint& b) { return a.x == b.x && a.y == b.y; }
    bool equals(const CCPoint& o) const { return x == o.x && y == o.y; }
};
// Exact float comparison: a point with a NaN coordinate is unequal even to itself. Computed
// positions usually need ccpFuzzyEqual.
inline bool operator==(const CCPoint& a, const CCPoint& b) { return a.x == b.x && a.y == b.y; }
inline bool operator!=(const CCPoint& a, const CCPoint& b) { return !(a == b); }
inline CCPoint operator+(const CCPoint& a, const CCPoint& b) { return CCPoint(a.x + b.x, a.y + b.y); }
inline CCPoint operator-(const CCPoint& a, const CCPoint& b) { return CCPoint(a.x - b.x, a.y - b.y); }
inline CCPoint operator-(const CCPoint& a) { return CCPoint(-a.x, -a.y); }
inline CCPoint operator*(const CCPoint& a, float s) { return CCPoint(a.x * s, a.y * s); }

class CCSize {
public:
    float width;
    float height;
    CCSize() : width(0), height(0) {}
    CCSize(float w, float h) : width(w), height(h) {}
    static bool CCSizeEqualToSize(const CCSize& a, const CCSize& b) {
        return a.width == b.width && a.height == b.height;
    }
    bool equals(const CCSize& o) const { return width == o.width && height == o.height; }
};
inline bool operator==(const CCSize& a, const CCSize& b) { return a.width == b.width && a.height == b.height; }
inline bool operator!=(const CCSize& a, const CCSize& b) { return !(a == b); }

// A rectangle: origin (bottom-left for positive sizes) and size. A negative size spans the other
// way; min/max always give the smaller/larger edge.
class CCRect {
public:
    CCPoint origin;
    CCSize size;
    CCRect() {}
    CCRect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}

    // With origin.x 10 and width -4, the minimum is 6 and the maximum 10.
    float getMinX() const { return size.width >= 0 ? origin.x : origin.x + size.width; }
    float getMaxX() const { return size.width >= 0 ? origin.x + size.width : origin.x; }
    // Needs no sign test, since half a signed width points the right way: 10 + (-4 / 2) = 8,
    // midway between 6 and 10.
    float getMidX() const { return origin.x + size.width / 2.0f; }
    float getMinY() const { return size.height >= 0 ? origin.y : origin.y + size.height; }
    float getMaxY() const { return size.height >= 0 ? origin.y + size.height : origin.y; }
    float getMidY() const { return origin.y + size.height / 2.0f; }
    bool containsPoint(const CCPoint& p) const { return CCRectContainsPoint(*this, p); }
    bool intersectsRect(const CCRect& r) const { return CCRectIntersectsRect(*this, r); }
    bool equals(const CCRect& r) const { return CCRectEqualToRect(*this, r); }

    static float CCRectGetMinX(const CCRect& r) { return r.getMinX(); }
    static float CCRectGetMaxX(const CCRect& r) { return r.getMaxX(); }
    static float CCRectGetMidX(const CCRect& r) { return r.getMidX(); }
    static float CCRectGetMinY(const CCRect& r) { return r.getMinY(); }
    static float CCRectGetMaxY(const CCRect& r) { return r.getMaxY(); }
    static float CCRectGetMidY(const CCRect& r) { return r.getMidY(); }
    // Compares the stored fields, not the area covered: (10, 0, -4, 5) and (6, 0, 4, 5) span the
    // same region but are unequal.
    static bool CCRectEqualToRect(const CCRect& a, const CCRect& b) {
        return a.origin == b.origin && a.size == b.size;
    }
    // Edges count as inside.
    static bool CCRectContainsPoint(const CCRect& r, const CCPoint& p) {
        // A zero-size rectangle still contains its own origin, and a point on an edge shared by
        // two neighbours is inside both.
        return p.x >= r.getMinX() && p.x <= r.getMaxX() && p.y >= r.getMinY() && p.y <= r.getMaxY();
    }
    // Rectangles that only touch along an edge or at a corner intersect.
    static bool CCRectIntersectsRect(const CCRect& a, const CCRect& b) {
        // Looks for a strict gap on either axis. Spans 0..10 and 10..20 have none, because 10 < 10
        // is false.
        return !(a.getMaxX() < b.getMinX() || b.getMaxX() < a.getMinX() || a.getMaxY() < b.getMinY() ||
                 b.getMaxY() < a.getMinY());
    }
};
inline bool operator==(const CCRect& a, const CCRect& b) { return CCRect::CCRectEqualToRect(a, b); }
inline bool operator!=(const CCRect& a, const CCRect& b) { return !(a == b); }

inline CCPoint CCPointMake(float x, float y) { return CCPoint(x, y); }
inline CCSize CCSizeMake(float w, float h) { return CCSize(w, h); }
inline CCRect CCRectMake(float x, float y, float w, float h) { return CCRect(x, y, w, h); }
inline CCPoint ccp(float x, float y) { return CCPoint(x, y); }

// Each use builds a fresh temporary, and the qualified name lets the macro work outside the
// namespace.
#define CCPointZero (cocos2d::CCPoint(0.0f, 0.0f))
#define CCSizeZero (cocos2d::CCSize(0.0f, 0.0f))
#define CCRectZero (cocos2d::CCRect(0.0f, 0.0f, 0.0f, 0.0f))

// Point helpers.
inline CCPoint ccpNeg(const CCPoint& v) { return CCPoint(-v.x, -v.y); }
inline CCPoint ccpAdd(const CCPoint& a, const CCPoint& b) { return CCPoint(a.x + b.x, a.y + b.y); }
inline CCPoint ccpSub(const CCPoint& a, const CCPoint& b) { return CCPoint(a.x - b.x, a.y - b.y); }
inline CCPoint ccpMult(const CCPoint& v, float s) { return CCPoint(v.x * s, v.y * s); }
inline CCPoint ccpMidpoint(const CCPoint& a, const CCPoint& b) { return ccpMult(ccpAdd(a, b), 0.5f); }
inline float ccpDot(const CCPoint& a, const CCPoint& b) { return a.x * b.x + a.y * b.y; }
// Positive when b lies counter-clockwise from a with y up: (1, 0) and (0, 1) give 1.
inline float ccpCross(const CCPoint& a, const CCPoint& b) { return a.x * b.y - a.y * b.x; }
// Quarter turn counter-clockwise, (1, 0) to (0, 1); ccpRPerp turns clockwise.
inline CCPoint ccpPerp(const CCPoint& v) { return CCPoint(-v.y, v.x); }
inline CCPoint ccpRPerp(const CCPoint& v) { return CCPoint(v.y, -v.x); }
// Avoids the square root, which is enough for comparing lengths if the limit is squared too.
inline float ccpLengthSQ(const CCPoint& v) { return ccpDot(v, v); }
inline float ccpLength(const CCPoint& v) { return std::sqrt(ccpLengthSQ(v)); }
inline float ccpDistanceSQ(const CCPoint& a, const CCPoint& b) { return ccpLengthSQ(ccpSub(a, b)); }
inline float ccpDistance(const CCPoint& a, const CCPoint& b) { return ccpLength(ccpSub(a, b)); }
// Unit vector; the zero vector stays zero.
inline CCPoint ccpNormalize(const CCPoint& v) {
    float l = ccpLength(v);
    // The test prevents a division by zero. For (3, 4), l is 5 and the result is about (0.6, 0.8).
    return l == 0.0f ? CCPoint(0, 0) : ccpMult(v, 1.0f / l);
}
inline CCPoint ccpProject(const CCPoint& a, const CCPoint& b) {
    float l = ccpLengthSQ(b);
    // Dividing by the squared length means b need not be a unit vector: a = (2, 3), b = (4, 0)
    // gives 8 / 16 = 0.5, so (2, 0).
    return l == 0.0f ? CCPoint(0, 0) : ccpMult(b, ccpDot(a, b) / l);
}
// Complex multiplication: angles add and lengths multiply, so b must have length 1 for a pure
// rotation.
inline CCPoint ccpRotate(const CCPoint& a, const CCPoint& b) {
    return CCPoint(a.x * b.x - a.y * b.y, a.x * b.y + a.y * b.x);
}
// Multiplies by the conjugate of b, subtracting its angle. It undoes ccpRotate only for a unit b;
// otherwise the round trip scales a by b's squared length.
inline CCPoint ccpUnrotate(const CCPoint& a, const CCPoint& b) {
    return CCPoint(a.x * b.x + a.y * b.y, a.y * b.x - a.x * b.y);
}
inline CCPoint ccpForAngle(float radians) { return CCPoint(std::cos(radians), std::sin(radians)); }
inline float ccpToAngle(const CCPoint& v) { return std::atan2(v.y, v.x); }
// t is not clamped, so values outside 0..1 extrapolate: from (0, 0) to (10, 0), t = 1.5 gives (15,
// 0).
inline CCPoint ccpLerp(const CCPoint& a, const CCPoint& b, float t) {
    return ccpAdd(ccpMult(a, 1.0f - t), ccpMult(b, t));
}
inline float clampf(float value, float lo, float hi) {
    // Bounds may come in either order: clampf(12, 10, 0) swaps them and returns 10.
    if (lo > hi) {
        float t = lo;
        lo = hi;
        hi = t;
    }
    return value < lo ? lo : (value > hi ? hi : value);
}
inline CCPoint ccpClamp(const CCPoint& p, const CCPoint& lo, const CCPoint& hi) {
    return CCPoint(clampf(p.x, lo.x, hi.x), clampf(p.y, lo.y, hi.y));
}
// The tolerance applies to each axis separately and is inclusive: (0, 0) and (1, 1) match at
// variance 1 though they are about 1.41 apart.
inline bool ccpFuzzyEqual(const CCPoint& a, const CCPoint& b, float variance) {
    return std::fabs(a.x - b.x) <= variance && std::fabs(a.y - b.y) <= variance;
}
// Rotates p around pivot by angle radians (counter-clockwise).
inline CCPoint ccpRotateByAngle(const CCPoint& p, const CCPoint& pivot, float angle) {
    // The rotation formula turns about the origin, so the pivot is subtracted first and added back
    // last. Turning (2, 1) around (1, 1) by a quarter turn goes (1, 0), (0, 1), then (1, 2), up to
    // rounding.
    CCPoint r = ccpSub(p, pivot);
    float c = std::cos(angle), s = std::sin(angle);
    return ccpAdd(CCPoint(r.x * c - r.y * s, r.x * s + r.y * c), pivot);
}

#ifndef CC_DEGREES_TO_RADIANS
// The factor is pi / 180; the parentheses make an argument such as a + b evaluate before the
// multiplication.
#define CC_DEGREES_TO_RADIANS(__ANGLE__) ((__ANGLE__) * 0.01745329252f)
#endif
#ifndef CC_RADIANS_TO_DEGREES
#define CC_RADIANS_TO_DEGREES(__ANGLE__) ((__ANGLE__) * 57.29577951f)
#endif

}  // namespace cocos2d
