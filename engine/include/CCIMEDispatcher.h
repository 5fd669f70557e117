// Text input: the IME dispatcher routes inserted text and delete-backward to the one attached
// delegate (the text field). "\n" is Return: the attached delegate's insertReturn() gets it (by
// default input ends through detachWithIME, which the delegate may refuse; a text field first
// offers it to its own delegate). Text before and after a Return in one insert goes, in order, to
// whichever delegate is attached at that point. Nothing is dispatched while a scene transition
// runs, as with keys.
#pragma once

#include <vector>

namespace cocos2d {

class CCIMEDispatcher;

class CCIMEDelegate {
public:
    virtual ~CCIMEDelegate();  // detaches and removes the registration

    // Asks the dispatcher to make this the attached delegate (keyboard up); false when refused.
    virtual bool attachWithIME();
    // Detaches this delegate (keyboard down); false when it was not attached or refused.
    virtual bool detachWithIME();

protected:
    friend class CCIMEDispatcher;
    CCIMEDelegate();

    virtual bool canAttachWithIME() { return true; }
    virtual void didAttachWithIME() {}
    virtual bool canDetachWithIME() { return true; }
    virtual void didDetachWithIME() {}
    // text is not NUL-terminated; len is its byte length.
    virtual void insertText(const char* text, int len) {}
    virtual void deleteBackward() {}
    // Return was pressed: input ends unless refused.
    virtual void insertReturn() { detachWithIME(); }
    virtual const char* getContentText() { return ""; }
};

class CCIMEDispatcher {
public:
    static CCIMEDispatcher* sharedDispatcher();
    static CCIMEDispatcher* existingDispatcher();
    static void purgeSharedDispatcher();

    void addDelegate(CCIMEDelegate* delegate);
    void removeDelegate(CCIMEDelegate* delegate);
    bool attachDelegateWithIME(CCIMEDelegate* delegate);
    bool detachDelegateWithIME(CCIMEDelegate* delegate);
    CCIMEDelegate* getAttachedDelegate() const { return m_pAttached; }

    // Input from the view. len < 0 means NUL-terminated.
    void dispatchInsertText(const char* text, int len);
    void dispatchDeleteBackward();
    const char* getContentText();

    bool isKeyboardShown() const { return m_pAttached != nullptr; }

private:
    CCIMEDispatcher() {}
    std::vector<CCIMEDelegate*> m_delegates;
    CCIMEDelegate* m_pAttached = nullptr;
};

}  // namespace cocos2d
