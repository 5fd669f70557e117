// Keypad: the back and menu keys. Delivered to every registered delegate in registration order
// (a keypad-enabled layer registers while it runs). Never during a scene transition.
#pragma once

#include <vector>

namespace cocos2d {

class CCKeypadDelegate {
public:
    CCKeypadDelegate() {}
    virtual ~CCKeypadDelegate();  // removes the registration
    virtual void keyBackClicked() {}
    virtual void keyMenuClicked() {}
};

typedef enum {
    kTypeBackClicked = 1,
    kTypeMenuClicked,
} ccKeypadMSGType;

class CCKeypadDispatcher {
public:
    static CCKeypadDispatcher* sharedDispatcher();
    static CCKeypadDispatcher* existingDispatcher();
    static void purgeSharedDispatcher();

    void addDelegate(CCKeypadDelegate* delegate);     // once; changes during a dispatch apply after it
    void removeDelegate(CCKeypadDelegate* delegate);  // a removed delegate gets nothing more
    // True when some delegate got the key.
    bool dispatchKeypadMSG(ccKeypadMSGType type);

    std::vector<CCKeypadDelegate*> delegates() const;
    void forgetDelegate(CCKeypadDelegate* delegate);

private:
    CCKeypadDispatcher() {}
    struct Entry {
        CCKeypadDelegate* delegate;
        bool dead;
    };
    std::vector<Entry> m_entries;
    std::vector<CCKeypadDelegate*> m_pendingAdds;
    int m_nDispatchDepth = 0;
    void applyPending();
};

}  // namespace cocos2d
