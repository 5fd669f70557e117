/*
 * Implements 2D affine arithmetic on points, sizes, rectangles and transforms. A point maps to x'
 * = a*x + c*y + tx and y' = b*x + d*y + ty, and the other formulas follow from that layout.
 * Translate, rotate and scale put the new step before the existing transform, while concat applies
 * its first argument first.
 */
#include "CCAffineTransform.h"

#include <algorithm>
#include <cmath>

namespace cocos2d {

CCAffineTransform __CCAffineTransformMake(float a, float b, float c, float d, float tx, float ty) {
    return CCAffineTransform{a, b, c, d, tx, ty};
}

CCAffineTransform CCAffineTransformMakeIdentity() {
    return CCAffineTransform{1, 0, 0, 1, 0, 0};
}

const CCAffineTransform CCAffineTransformIdentity = {1, 0, 0, 1, 0, 0};

CCPoint __CCPointApplyAffineTransform(const CCPoint& p, const CCAffineTransform& t) {
    return CCPoint(t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty);
}

// A size has no position, so tx and ty are left out. The result can be negative: with a = -1 and c
// = 0, a width of 10 becomes -10.
CCSize __CCSizeApplyAffineTransform(const CCSize& s, const CCAffineTransform& t) {
    return CCSize(t.a * s.width + t.c * s.height, t.b * s.width + t.d * s.height);
}

// Returns the upright box around the four transformed corners, which is larger than the shape
// itself under a slanted rotation. A quarter turn takes (0, 0, 10, 20) to about (-20, 0, 20, 10).
CCRect CCRectApplyAffineTransform(const CCRect& rect, const CCAffineTransform& t) {
    float minX = rect.getMinX(), maxX = rect.getMaxX(), minY = rect.getMinY(), maxY = rect.getMaxY();
    CCPoint p[4] = {
        __CCPointApplyAffineTransform(CCPoint(minX, minY), t),
        __CCPointApplyAffineTransform(CCPoint(maxX, minY), t),
        __CCPointApplyAffineTransform(CCPoint(maxX, maxY), t),
        __CCPointApplyAffineTransform(CCPoint(minX, maxY), t),
    };
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, p[i].x);
        x1 = std::max(x1, p[i].x);
        y0 = std::min(y0, p[i].y);
        y1 = std::max(y1, p[i].y);
    }
    return CCRect(x0, y0, x1 - x0, y1 - y0);
}

// The offset passes through the existing matrix first: under a scale of 2, translating by 5 moves
// the result by 10.
CCAffineTransform CCAffineTransformTranslate(const CCAffineTransform& t, float tx, float ty) {
    return CCAffineTransform{t.a, t.b, t.c, t.d, t.tx + t.a * tx + t.c * ty, t.ty + t.b * tx + t.d * ty};
}

// A positive angle turns the x axis towards the y axis. The translation stays put because the
// rotation happens before it.
CCAffineTransform CCAffineTransformRotate(const CCAffineTransform& t, float radians) {
    float s = std::sin(radians), c = std::cos(radians);
    return CCAffineTransform{t.a * c + t.c * s, t.b * c + t.d * s, t.c * c - t.a * s, t.d * c - t.b * s, t.tx, t.ty};
}

CCAffineTransform CCAffineTransformScale(const CCAffineTransform& t, float sx, float sy) {
    return CCAffineTransform{t.a * sx, t.b * sx, t.c * sy, t.d * sy, t.tx, t.ty};
}

// Order matters: scaling by 2 and then translating by 5 takes x = 1 to 7, while the reverse order
// gives 12.
CCAffineTransform CCAffineTransformConcat(const CCAffineTransform& t1, const CCAffineTransform& t2) {
    return CCAffineTransform{t1.a * t2.a + t1.b * t2.c,
                             t1.a * t2.b + t1.b * t2.d,
                             t1.c * t2.a + t1.d * t2.c,
                             t1.c * t2.b + t1.d * t2.d,
                             t1.tx * t2.a + t1.ty * t2.c + t2.tx,
                             t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

bool CCAffineTransformEqualToTransform(const CCAffineTransform& t1, const CCAffineTransform& t2) {
    return t1.a == t2.a && t1.b == t2.b && t1.c == t2.c && t1.d == t2.d && t1.tx == t2.tx && t1.ty == t2.ty;
}

CCAffineTransform CCAffineTransformInvert(const CCAffineTransform& t) {
    float det = t.a * t.d - t.b * t.c;
    // A transform that flattens the plane, such as a scale of 0 on one axis, has no inverse. The
    // identity is returned then, so callers can't tell this case from the result alone.
    if (det == 0.0f || !std::isfinite(det)) return CCAffineTransformMakeIdentity();
    float k = 1.0f / det;
    return CCAffineTransform{k * t.d, -k * t.b, -k * t.c, k * t.a, k * (t.c * t.ty - t.d * t.tx),
                             k * (t.b * t.tx - t.a * t.ty)};
}

}  // namespace cocos2d
