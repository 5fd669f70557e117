// 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
#pragma once

#include "CCGeometry.h"

namespace cocos2d {

struct CCAffineTransform {
    float a, b, c, d;
    float tx, ty;
};

CCAffineTransform __CCAffineTransformMake(float a, float b, float c, float d, float tx, float ty);
#define CCAffineTransformMake __CCAffineTransformMake
CCAffineTransform CCAffineTransformMakeIdentity();
extern const CCAffineTransform CCAffineTransformIdentity;

CCPoint __CCPointApplyAffineTransform(const CCPoint& point, const CCAffineTransform& t);
#define CCPointApplyAffineTransform __CCPointApplyAffineTransform
CCSize __CCSizeApplyAffineTransform(const CCSize& size, const CCAffineTransform& t);
#define CCSizeApplyAffineTransform __CCSizeApplyAffineTransform
// Bounding box of the transformed corners.
CCRect CCRectApplyAffineTransform(const CCRect& rect, const CCAffineTransform& t);

// Each of these returns t with the operation applied first (in t's local space).
CCAffineTransform CCAffineTransformTranslate(const CCAffineTransform& t, float tx, float ty);
CCAffineTransform CCAffineTransformRotate(const CCAffineTransform& t, float radians);  // counter-clockwise
CCAffineTransform CCAffineTransformScale(const CCAffineTransform& t, float sx, float sy);
// t1 followed by t2: apply(concat(t1, t2), p) == apply(t2, apply(t1, p)).
CCAffineTransform CCAffineTransformConcat(const CCAffineTransform& t1, const CCAffineTransform& t2);
bool CCAffineTransformEqualToTransform(const CCAffineTransform& t1, const CCAffineTransform& t2);
// Inverse; a singular transform gives the identity.
CCAffineTransform CCAffineTransformInvert(const CCAffineTransform& t);

}  // namespace cocos2d
