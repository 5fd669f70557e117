/*
 * Turns sprites into touch buttons. Init copies a picture's texture and size, and entering the
 * stage registers the button with the touch dispatcher. ccTouchBegan runs hitTest, which sets
 * pressed on a hit; the end of that touch consumes the flag and calls activate, which runs the
 * target's selector. The touch-down classes share hitTest and activate but call both from
 * ccTouchBegan.
 */
#include "MenuItemSprite.h"

#include "CCDirector.h"
#include "CCScene.h"
#include "CCTouch.h"
#include "CCTouchDispatcher.h"
#include "GameLink.h"

using namespace cocos2d;

MenuItemSprite::MenuItemSprite()
    : touchPriority(400), enabled(false), pressed(false), target(nullptr), selector(nullptr) {}

MenuItemSprite::~MenuItemSprite() {}

namespace {
// Finishes a button fresh from new, which nobody else holds yet: after a failed init it is deleted
// directly, after a good one its reference goes to the autorelease pool, so a caller that keeps
// the button must add it to a parent or retain it.
template <class T>
T* made(T* button, bool ok) {
    if (!ok) {
        delete button;
        return nullptr;
    }
    button->autorelease();
    return button;
}

template <class T>
T* newButton(CCSprite* normal, CCObject* target, SEL_MenuHandler selector) {
    T* button = new T();
    return made(button, button->initFromNormalSprite(normal, target, selector));
}
}  // namespace

MenuItemSprite* MenuItemSprite::itemFromNormalSprite(CCSprite* normal, CCObject* target, SEL_MenuHandler selector) {
    return newButton<MenuItemSprite>(normal, target, selector);
}

MenuItemSprite* MenuItemSprite::itemFromNormalSprite(CCSprite* normal, CCObject* target, SEL_MenuHandler selector,
                                                     int priority) {
    MenuItemSprite* button = new MenuItemSprite();
    return made(button, button->initFromNormalSprite(normal, target, selector, priority));
}

// Takes only texture, texture rectangle and content size from normal; position, anchor and scale
// are not carried over, so callers set them on the button itself.
bool MenuItemSprite::initFromNormalSprite(CCSprite* normal, CCObject* t, SEL_MenuHandler s) {
    if (!normal || !normal->getTexture()) return false;
    if (!initWithTexture(normal->getTexture(), normal->getTextureRect())) return false;
    touchPriority = 400;
    setContentSize(normal->getContentSize());
    target = t;
    selector = s;
    pressed = false;
    enabled = true;
    return true;
}

bool MenuItemSprite::initFromNormalSprite(CCSprite* normal, CCObject* t, SEL_MenuHandler s, int priority) {
    if (!initFromNormalSprite(normal, t, s)) return false;
    // Must follow the three-argument init, which puts 400 into touchPriority.
    touchPriority = priority;
    return true;
}

// The box in the parent's coordinates, ignoring scale and rotation: position (100, 50), size 40 x
// 20 and anchor (0.5, 0.5) give the origin (80, 40). hitTest uses only its size.
CCRect MenuItemSprite::rect() {
    CCPoint p = getPosition();
    CCSize size = getContentSize();
    CCPoint anchor = getAnchorPoint();
    return CCRectMake(p.x - size.width * anchor.x, p.y - size.height * anchor.y, size.width, size.height);
}

void MenuItemSprite::setIsEnabled(bool e) { enabled = e; }

bool MenuItemSprite::isSceneChangePending() {
    // The stack changes at once, the running scene only at the next frame: they differ exactly
    // while a change waits.
    CCDirector* director = CCDirector::sharedDirector();
    CCScene* running = director->getRunningScene();
    if (!running) return false;
    const std::vector<CCScene*>& stack = director->getSceneStack();
    return stack.empty() || stack.back() != running;
}

void MenuItemSprite::activate() {
    // A press that left the screen (pushed, popped or replaced a scene) is its last: other fingers
    // of the same touch event and presses before the change is applied are ignored, so two rows,
    // or back and a row, never leave twice.
    if (isSceneChangePending()) return;
    if (enabled && target && selector) (target->*selector)(this);
}

bool MenuItemSprite::isShown() {
    for (CCNode* node = this; node; node = node->getParent())
        if (!node->getIsVisible()) return false;
    return true;
}

bool MenuItemSprite::hitTest(CCTouch* touch, float extendDown) {
    if (!isShown()) return false;
    CCPoint gl = CCDirector::sharedDirector()->convertToGL(touch->locationInView());
    if (!enabled) return false;
    // Node space starts at the button's lower left corner and undoes the transforms of the button
    // and its ancestors, so the box begins at x = 0 whatever the anchor is.
    CCPoint local = convertToNodeSpace(gl);
    CCRect r = rect();
    // The bottom edge moves down and the height grows by the same amount, so the top stays put: a
    // picture 30 high with extendDown 10 is hit for y from -10 to 30.
    CCRect box = CCRectMake(0, -extendDown, r.size.width, r.size.height + extendDown);
    if (!CCRect::CCRectContainsPoint(box, local)) return false;
    pressed = true;
    return true;
}

bool MenuItemSprite::ccTouchBegan(CCTouch* touch, CCEvent*) { return hitTest(touch, 0); }

void MenuItemSprite::ccTouchEnded(CCTouch*, CCEvent*) {
    // Cleared before the handler runs, so the handler sees the button released and no member is
    // read after it returns.
    bool fire = pressed;
    pressed = false;
    if (fire) activate();
}

void MenuItemSprite::ccTouchCancelled(CCTouch*, CCEvent*) { pressed = false; }

void MenuItemSprite::ccTouchMoved(CCTouch*, CCEvent*) {}

void MenuItemSprite::onEnter() {
    CCSprite::onEnter();
    CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(this, touchPriority, true);
}

void MenuItemSprite::onExit() {
    CCSprite::onExit();
    CCTouchDispatcher::sharedDispatcher()->removeDelegate(this);
}

// ---------------------------------------------------------------- touch-down buttons

MyMenuItemSpriteDown* MyMenuItemSpriteDown::itemDownFromNormalSprite(CCSprite* normal, CCObject* target,
                                                                     SEL_MenuHandler selector) {
    return newButton<MyMenuItemSpriteDown>(normal, target, selector);
}

// The touch is claimed even when activate ignores it because a scene change is waiting, so the
// press does not pass on to handlers behind the button.
bool MyMenuItemSpriteDown::pressAndFire(CCTouch* touch, float extendDown) {
    if (!hitTest(touch, extendDown)) return false;
    activate();
    return true;
}

bool MyMenuItemSpriteDown::ccTouchBegan(CCTouch* touch, CCEvent*) { return pressAndFire(touch, 0); }

void MyMenuItemSpriteDown::ccTouchEnded(CCTouch* touch, CCEvent*) {
    pressed = false;
    GameLink::touchUp(CCDirector::sharedDirector()->convertToGL(touch->locationInView()));
}

void MyMenuItemSpriteDown::ccTouchCancelled(CCTouch* touch, CCEvent* event) { ccTouchEnded(touch, event); }

SpecialArrowMenuItemSprite* SpecialArrowMenuItemSprite::itemDownFromNormalSprite(CCSprite* normal, CCObject* target,
                                                                                 SEL_MenuHandler selector) {
    return newButton<SpecialArrowMenuItemSprite>(normal, target, selector);
}

bool SpecialArrowMenuItemSprite::ccTouchBegan(CCTouch* touch, CCEvent*) { return pressAndFire(touch, 10); }
