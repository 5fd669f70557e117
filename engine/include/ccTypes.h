// Plain value types shared by the whole engine: time, GL-style numbers, colours, blending.
#pragma once

#include <cstdint>

namespace cocos2d {

// Defines plain number types, named numeric constants and small aggregates for colours, blending
// and texture sampling, with no calls into GL. Byte colours run from 0 to 255, and the ccc4FFrom
// functions turn them into float colours in which 255 becomes 1.0. The structs have no
// constructors, so brace initialisation fills them by position and reordering fields would
// silently change existing initialisers. Each macro is guarded, so a definition made earlier, such
// as one from a GL header, stays in force.
typedef float ccTime;

}  // namespace cocos2d

// GL-style scalar types (same types as a GL header would declare, so both may be included).
typedef unsigned int GLenum;
typedef unsigned char GLboolean;
typedef unsigned int GLbitfield;
typedef signed char GLbyte;
typedef short GLshort;
typedef int GLint;
typedef int GLsizei;
typedef unsigned char GLubyte;
typedef unsigned short GLushort;
typedef unsigned int GLuint;
typedef float GLfloat;
typedef float GLclampf;

// GL numbers used as plain values (blend factors, filters, wrap modes).
#ifndef GL_ZERO
#define GL_ZERO 0
#endif
#ifndef GL_ONE
#define GL_ONE 1
#endif
#ifndef GL_SRC_COLOR
#define GL_SRC_COLOR 0x0300
#endif
#ifndef GL_ONE_MINUS_SRC_COLOR
#define GL_ONE_MINUS_SRC_COLOR 0x0301
#endif
#ifndef GL_SRC_ALPHA
#define GL_SRC_ALPHA 0x0302
#endif
#ifndef GL_ONE_MINUS_SRC_ALPHA
#define GL_ONE_MINUS_SRC_ALPHA 0x0303
#endif
#ifndef GL_DST_ALPHA
#define GL_DST_ALPHA 0x0304
#endif
#ifndef GL_ONE_MINUS_DST_ALPHA
#define GL_ONE_MINUS_DST_ALPHA 0x0305
#endif
#ifndef GL_DST_COLOR
#define GL_DST_COLOR 0x0306
#endif
#ifndef GL_ONE_MINUS_DST_COLOR
#define GL_ONE_MINUS_DST_COLOR 0x0307
#endif
#ifndef GL_NEAREST
#define GL_NEAREST 0x2600
#endif
#ifndef GL_LINEAR
#define GL_LINEAR 0x2601
#endif
#ifndef GL_REPEAT
#define GL_REPEAT 0x2901
#endif
#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif

namespace cocos2d {

// Carries no alpha; conversion to ccColor4F treats it as opaque.
struct ccColor3B {
    GLubyte r;
    GLubyte g;
    GLubyte b;
};
inline ccColor3B ccc3(GLubyte r, GLubyte g, GLubyte b) { return ccColor3B{r, g, b}; }
inline bool operator==(const ccColor3B& a, const ccColor3B& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
inline bool operator!=(const ccColor3B& a, const ccColor3B& b) { return !(a == b); }

struct ccColor4B {
    GLubyte r;
    GLubyte g;
    GLubyte b;
    GLubyte a;
};
inline ccColor4B ccc4(GLubyte r, GLubyte g, GLubyte b, GLubyte a) { return ccColor4B{r, g, b, a}; }
inline bool operator==(const ccColor4B& x, const ccColor4B& y) {
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}
inline bool operator!=(const ccColor4B& x, const ccColor4B& y) { return !(x == y); }

// Nothing here clamps the components, so values outside 0 to 1 are stored as given.
struct ccColor4F {
    GLfloat r;
    GLfloat g;
    GLfloat b;
    GLfloat a;
};
inline ccColor4F ccc4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) { return ccColor4F{r, g, b, a}; }
// The float divisor avoids integer division, which would turn everything below 255 into 0.
// ccGRAY's 166 becomes about 0.651.
inline ccColor4F ccc4FFromccc3B(ccColor3B c) { return ccColor4F{c.r / 255.f, c.g / 255.f, c.b / 255.f, 1.f}; }
// Alpha is scaled like the other channels, so 128 becomes about 0.502.
inline ccColor4F ccc4FFromccc4B(ccColor4B c) {
    return ccColor4F{c.r / 255.f, c.g / 255.f, c.b / 255.f, c.a / 255.f};
}
// Compares floats exactly, so colours reached by different arithmetic may differ in the last bit
// and count as unequal.
inline bool operator==(const ccColor4F& x, const ccColor4F& y) {
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}

// Being static, these constants exist once per source file that includes the header. That avoids
// duplicate symbols, but their addresses differ between files, so compare values rather than
// pointers.
static const ccColor3B ccWHITE = {255, 255, 255};
static const ccColor3B ccBLACK = {0, 0, 0};
static const ccColor3B ccRED = {255, 0, 0};
static const ccColor3B ccGREEN = {0, 255, 0};
static const ccColor3B ccBLUE = {0, 0, 255};
static const ccColor3B ccYELLOW = {255, 255, 0};
static const ccColor3B ccGRAY = {166, 166, 166};

// Blend factors of a drawable (GL numbers above).
struct ccBlendFunc {
    GLenum src;
    GLenum dst;
};
// The order matters: the same two factors swapped between src and dst are not equal.
inline bool operator==(const ccBlendFunc& a, const ccBlendFunc& b) { return a.src == b.src && a.dst == b.dst; }

// Texture sampling parameters (GL numbers above).
struct ccTexParams {
    GLuint minFilter;
    GLuint magFilter;
    GLuint wrapS;
    GLuint wrapT;
};

}  // namespace cocos2d
