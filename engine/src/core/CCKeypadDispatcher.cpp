/*
 * Sends back and menu keys to the registered delegates in the order they were added. Delegates may
 * add or remove themselves and others while a key is being delivered, so m_entries keeps its size
 * and positions until the outermost dispatch ends: removals only mark entries dead, and additions
 * wait in m_pendingAdds. Keys pressed during a transition are dropped.
 */
#include "CCKeypadDispatcher.h"

#include <algorithm>

#include "CCDirector.h"
#include "CCKeepAlive.h"
#include "CCObject.h"

namespace cocos2d {

static CCKeypadDispatcher* s_sharedKeypad = nullptr;

CCKeypadDelegate::~CCKeypadDelegate() {
    if (CCKeypadDispatcher* dispatcher = CCKeypadDispatcher::existingDispatcher()) dispatcher->forgetDelegate(this);
}

CCKeypadDispatcher* CCKeypadDispatcher::sharedDispatcher() {
    if (!s_sharedKeypad) s_sharedKeypad = new CCKeypadDispatcher();
    return s_sharedKeypad;
}

CCKeypadDispatcher* CCKeypadDispatcher::existingDispatcher() { return s_sharedKeypad; }

void CCKeypadDispatcher::purgeSharedDispatcher() {
    CCKeypadDispatcher* dispatcher = s_sharedKeypad;
    s_sharedKeypad = nullptr;
    delete dispatcher;
}

void CCKeypadDispatcher::addDelegate(CCKeypadDelegate* delegate) {
    if (!delegate) return;
    for (const Entry& e : m_entries) {
        // Dead entries do not count, so a delegate removed and added again within one dispatch is
        // queued and joins at the end.
        if (!e.dead && e.delegate == delegate) return;
    }
    if (std::find(m_pendingAdds.begin(), m_pendingAdds.end(), delegate) != m_pendingAdds.end()) return;
    if (m_nDispatchDepth > 0) {
        m_pendingAdds.push_back(delegate);
    } else {
        m_entries.push_back(Entry{delegate, false});
    }
}

void CCKeypadDispatcher::removeDelegate(CCKeypadDelegate* delegate) {
    if (delegate) forgetDelegate(delegate);
}

void CCKeypadDispatcher::forgetDelegate(CCKeypadDelegate* delegate) {
    for (Entry& e : m_entries) {
        if (e.delegate == delegate) e.dead = true;
    }
    // A waiting addition is dropped at once, because the delegate may be in its destructor.
    m_pendingAdds.erase(std::remove(m_pendingAdds.begin(), m_pendingAdds.end(), delegate), m_pendingAdds.end());
    if (m_nDispatchDepth == 0) applyPending();
}

void CCKeypadDispatcher::applyPending() {
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.dead; }),
                    m_entries.end());
    for (CCKeypadDelegate* d : m_pendingAdds) m_entries.push_back(Entry{d, false});
    m_pendingAdds.clear();
}

std::vector<CCKeypadDelegate*> CCKeypadDispatcher::delegates() const {
    std::vector<CCKeypadDelegate*> out;
    for (const Entry& e : m_entries) {
        if (!e.dead) out.push_back(e.delegate);
    }
    return out;
}

// Returns true when at least one delegate was called, whether or not it acted on the key.
bool CCKeypadDispatcher::dispatchKeypadMSG(ccKeypadMSGType type) {
    CCDirector* director = CCDirector::existingDirector();
    if (director && director->isTransitionRunning()) return false;
    bool delivered = false;
    // A counter, not a flag: a delegate may start another dispatch, and only the outermost may
    // compact the list.
    ++m_nDispatchDepth;
    const size_t count = m_entries.size();
    for (size_t i = 0; i < count; ++i) {
        // An earlier delegate in this pass may have removed this one.
        if (m_entries[i].dead) continue;
        CCKeypadDelegate* delegate = m_entries[i].delegate;
        // Released at the end of the iteration, while the depth is above zero, so a delegate
        // destroyed there is only marked dead.
        CCKeepAlive keep(delegate);
        if (type == kTypeBackClicked) {
            delegate->keyBackClicked();
        } else if (type == kTypeMenuClicked) {
            delegate->keyMenuClicked();
        }
        delivered = true;
    }
    --m_nDispatchDepth;
    if (m_nDispatchDepth == 0) applyPending();
    return delivered;
}

}  // namespace cocos2d
