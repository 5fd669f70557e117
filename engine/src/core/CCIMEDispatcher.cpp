/*
 * Routes typed text to the one attached delegate. Delegates register themselves on construction
 * and leave on destruction; attaching asks the current holder to let go, then asks the new one,
 * and opens or closes the keyboard through the shared view. Text and deletions that arrive while a
 * transition runs are dropped, not kept for later.
 */
#include "CCIMEDispatcher.h"

#include <algorithm>
#include <cstring>

#include "CCDirector.h"
#include "CCEGLView.h"
#include "CCKeepAlive.h"
#include "CCLog.h"
#include "CCObject.h"

namespace cocos2d {

static CCIMEDispatcher* s_sharedIME = nullptr;

CCIMEDelegate::CCIMEDelegate() { CCIMEDispatcher::sharedDispatcher()->addDelegate(this); }

CCIMEDelegate::~CCIMEDelegate() {
    // Uses the existing dispatcher only, so a delegate that dies after the purge does not create a
    // new one.
    if (CCIMEDispatcher* dispatcher = CCIMEDispatcher::existingDispatcher()) dispatcher->removeDelegate(this);
}

bool CCIMEDelegate::attachWithIME() { return CCIMEDispatcher::sharedDispatcher()->attachDelegateWithIME(this); }

bool CCIMEDelegate::detachWithIME() {
    CCIMEDispatcher* dispatcher = CCIMEDispatcher::existingDispatcher();
    return dispatcher ? dispatcher->detachDelegateWithIME(this) : false;
}

CCIMEDispatcher* CCIMEDispatcher::sharedDispatcher() {
    if (!s_sharedIME) s_sharedIME = new CCIMEDispatcher();
    return s_sharedIME;
}

CCIMEDispatcher* CCIMEDispatcher::existingDispatcher() { return s_sharedIME; }

void CCIMEDispatcher::purgeSharedDispatcher() {
    CCIMEDispatcher* dispatcher = s_sharedIME;
    s_sharedIME = nullptr;
    delete dispatcher;
}

static void setKeyboard(bool open) {
    if (CCEGLView* view = CCEGLView::sharedOpenGLView()) view->setIMEKeyboardState(open);
}

void CCIMEDispatcher::addDelegate(CCIMEDelegate* delegate) {
    if (!delegate) return;
    if (std::find(m_delegates.begin(), m_delegates.end(), delegate) == m_delegates.end()) {
        m_delegates.push_back(delegate);
    }
}

// Neither canDetachWithIME nor didDetachWithIME is called: this runs from the delegate's base
// destructor, when the derived part is already gone.
void CCIMEDispatcher::removeDelegate(CCIMEDelegate* delegate) {
    if (!delegate) return;
    m_delegates.erase(std::remove(m_delegates.begin(), m_delegates.end(), delegate), m_delegates.end());
    if (m_pAttached == delegate) {
        m_pAttached = nullptr;
        setKeyboard(false);
    }
}

// If the holder refuses, nothing changes. If it agrees but the new delegate then refuses, nobody
// is attached. The keyboard is not closed between the two, so it stays open when focus moves from
// one field to another.
bool CCIMEDispatcher::attachDelegateWithIME(CCIMEDelegate* delegate) {
    if (!delegate) return false;
    addDelegate(delegate);
    if (m_pAttached == delegate) return true;
    if (m_pAttached) {
        // Another field has the keyboard: it must let go first.
        CCIMEDelegate* old = m_pAttached;
        if (!old->canDetachWithIME()) return false;
        m_pAttached = nullptr;
        old->didDetachWithIME();
    }
    if (!delegate->canAttachWithIME()) {
        // didDetachWithIME may have attached some other delegate, whose keyboard must stay open.
        if (!m_pAttached) setKeyboard(false);
        return false;
    }
    m_pAttached = delegate;
    setKeyboard(true);
    delegate->didAttachWithIME();
    return true;
}

bool CCIMEDispatcher::detachDelegateWithIME(CCIMEDelegate* delegate) {
    if (!delegate || m_pAttached != delegate) return false;
    if (!delegate->canDetachWithIME()) return false;
    m_pAttached = nullptr;
    setKeyboard(false);
    delegate->didDetachWithIME();
    return true;
}

static bool inputHeld() {
    CCDirector* director = CCDirector::existingDirector();
    return director && director->isTransitionRunning();
}

// Splits the text at newlines: "ab\ncd" gives insertText("ab", 2), insertReturn, insertText("cd",
// 2). Two newlines in a row give two returns and no empty insertText.
void CCIMEDispatcher::dispatchInsertText(const char* text, int len) {
    if (!text || inputHeld()) return;
    const size_t length = len < 0 ? std::strlen(text) : static_cast<size_t>(len);
    size_t start = 0;
    while (start <= length) {
        const char* newline = static_cast<const char*>(std::memchr(text + start, '\n', length - start));
        const size_t end = newline ? static_cast<size_t>(newline - text) : length;
        if (end > start && m_pAttached) {
            CCKeepAlive keep(m_pAttached);
            // The piece is not null-terminated at its end, so the delegate must go by the length.
            m_pAttached->insertText(text + start, static_cast<int>(end - start));
        }
        if (!newline) break;
        // Checked again because insertText may have detached the delegate; the rest of the text
        // goes to whoever is attached by then.
        if (m_pAttached) {
            CCIMEDelegate* delegate = m_pAttached;
            CCKeepAlive keep(delegate);
            delegate->insertReturn();
        }
        start = end + 1;
    }
}

void CCIMEDispatcher::dispatchDeleteBackward() {
    if (inputHeld()) return;
    if (m_pAttached) {
        CCKeepAlive keep(m_pAttached);
        m_pAttached->deleteBackward();
    }
}

const char* CCIMEDispatcher::getContentText() { return m_pAttached ? m_pAttached->getContentText() : ""; }

}  // namespace cocos2d
