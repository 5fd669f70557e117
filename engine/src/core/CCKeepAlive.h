// Holds a reference on a delegate that is also an engine object while one of its calls runs, so
// the call may drop the delegate's last outside reference (a button removing its own dialog).
#pragma once

#include "CCObject.h"

namespace cocos2d {

class CCKeepAlive {
public:
    template <typename Delegate>
    explicit CCKeepAlive(Delegate* delegate) : m_pObject(dynamic_cast<CCObject*>(delegate)) {
        if (m_pObject) m_pObject->retain();
    }
    ~CCKeepAlive() {
        if (m_pObject) m_pObject->release();
    }
    CCKeepAlive(const CCKeepAlive&) = delete;
    CCKeepAlive& operator=(const CCKeepAlive&) = delete;

private:
    CCObject* m_pObject;
};

}  // namespace cocos2d
