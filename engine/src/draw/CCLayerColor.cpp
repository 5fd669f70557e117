/*
 * Draws a rectangle of one colour and opacity over the node's content size. The factories and the
 * init forms all end in one initialiser, with transparent black and the window size filling in for
 * values not given. Drawing reads the fields afresh each time, so a new size or colour needs no
 * rebuilding.
 */
#include "CCLayerColor.h"

#include "CCDirector.h"
#include "QuadDrawing.h"

namespace cocos2d {

// Opacity 0 means that nothing is drawn until an initialiser sets a visible colour.
CCLayerColor::CCLayerColor()
    : m_tColor(ccBLACK), m_cOpacity(0), m_bOpacityModifyRGB(false), m_tBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA} {}

CCLayerColor::~CCLayerColor() {}

CCLayerColor* CCLayerColor::node() {
    CCLayerColor* layer = new CCLayerColor();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

CCLayerColor* CCLayerColor::layerWithColor(const ccColor4B& color) {
    CCLayerColor* layer = new CCLayerColor();
    if (!layer->initWithColor(color)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

CCLayerColor* CCLayerColor::layerWithColorWidthHeight(const ccColor4B& color, GLfloat width, GLfloat height) {
    CCLayerColor* layer = new CCLayerColor();
    if (!layer->initWithColorWidthHeight(color, width, height)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// Qualified calls: game layers override initWithColor to build themselves on top of these.
bool CCLayerColor::init() { return CCLayerColor::initWithColor(ccc4(0, 0, 0, 0)); }

bool CCLayerColor::initWithColor(const ccColor4B& color) {
    const CCSize win = CCDirector::sharedDirector()->getWinSize();
    return CCLayerColor::initWithColorWidthHeight(color, win.width, win.height);
}

bool CCLayerColor::initWithColorWidthHeight(const ccColor4B& color, GLfloat width, GLfloat height) {
    if (!CCLayer::init()) return false;
    m_tColor = ccc3(color.r, color.g, color.b);
    m_cOpacity = color.a;
    setContentSize(CCSizeMake(width, height));
    return true;
}

// The content size is the only record of the dimensions, so the one not being changed is read back
// from it.
void CCLayerColor::changeWidth(GLfloat width) { setContentSize(CCSizeMake(width, m_tContentSize.height)); }
void CCLayerColor::changeHeight(GLfloat height) { setContentSize(CCSizeMake(m_tContentSize.width, height)); }
void CCLayerColor::changeWidthAndHeight(GLfloat width, GLfloat height) { setContentSize(CCSizeMake(width, height)); }

void CCLayerColor::draw() {
    if (m_cOpacity == 0) return;
    ccColor4B color{m_tColor.r, m_tColor.g, m_tColor.b, m_cOpacity};
    if (m_bOpacityModifyRGB) {
        // The product is computed as an int before the division, so it cannot overflow a byte: 200
        // at opacity 128 gives 25600 / 255 = 100.
        color.r = static_cast<GLubyte>(color.r * m_cOpacity / 255);
        color.g = static_cast<GLubyte>(color.g * m_cOpacity / 255);
        color.b = static_cast<GLubyte>(color.b * m_cOpacity / 255);
    }
    // The rectangle is in the node's own coordinates; the transform carries position, scale and
    // rotation.
    draw_detail::fillRect(draw_detail::currentRenderer(), nodeToWorldTransform(),
                          CCRectMake(0, 0, m_tContentSize.width, m_tContentSize.height), color);
}

}  // namespace cocos2d
