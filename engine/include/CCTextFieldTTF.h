// A one-line text entry on a TTF label, fed by the IME dispatcher (keyboard text input).
//
// getString() is the entered text, never the placeholder; an empty field shows the placeholder in
// the placeholder colour. The delegate may refuse each step by returning true; len is a byte length
// while getCharCount() counts UTF-8 characters. "\n" never reaches the text: it is Return, which
// the delegate gets as onTextFieldInsertText(field, "\n", 1); unless that refuses it, input ends
// through detachWithIME (the delegate's onTextFieldDetachWithIME may still keep it). Text after a
// Return in one insert goes on to the field while it keeps the keyboard.
#pragma once

#include "CCIMEDispatcher.h"
#include "CCLabelTTF.h"

namespace cocos2d {

class CCTextFieldTTF;

class CCTextFieldDelegate {
public:
    virtual ~CCTextFieldDelegate() {}
    virtual bool onTextFieldAttachWithIME(CCTextFieldTTF* sender) { return false; }
    virtual bool onTextFieldDetachWithIME(CCTextFieldTTF* sender) { return false; }
    virtual bool onTextFieldInsertText(CCTextFieldTTF* sender, const char* text, int nLen) { return false; }
    virtual bool onTextFieldDeleteBackward(CCTextFieldTTF* sender, const char* delText, int nLen) { return false; }
    // True: the field is not drawn this frame.
    virtual bool onDraw(CCTextFieldTTF* sender) { return false; }
};

class CCTextFieldTTF : public CCLabelTTF, public CCIMEDelegate {
public:
    CCTextFieldTTF();
    virtual ~CCTextFieldTTF();

    static CCTextFieldTTF* textFieldWithPlaceHolder(const char* placeholder, const char* fontName, float fontSize);
    bool initWithPlaceHolder(const char* placeholder, const char* fontName, float fontSize);

    bool attachWithIME() override;
    bool detachWithIME() override;

    void setString(const char* text) override;
    const char* getString() override { return m_pInputText.c_str(); }
    int getCharCount() const;

    void setPlaceHolder(const char* text);
    const char* getPlaceHolder() const { return m_pPlaceHolder.c_str(); }
    void setColorSpaceHolder(const ccColor3B& color) { m_ColorSpaceHolder = color; }
    const ccColor3B& getColorSpaceHolder() const { return m_ColorSpaceHolder; }

    void setDelegate(CCTextFieldDelegate* delegate) { m_pDelegate = delegate; }
    CCTextFieldDelegate* getDelegate() const { return m_pDelegate; }

    // True when the placeholder is shown.
    bool isShowingPlaceHolder() const { return m_pInputText.empty(); }

    void draw() override;

protected:
    bool canAttachWithIME() override;
    bool canDetachWithIME() override;
    void insertText(const char* text, int len) override;
    void deleteBackward() override;
    void insertReturn() override;
    const char* getContentText() override { return m_pInputText.c_str(); }

private:
    void insertLine(const std::string& text);  // text without line breaks
    std::string m_pInputText;
    std::string m_pPlaceHolder;
    ccColor3B m_ColorSpaceHolder;
    CCTextFieldDelegate* m_pDelegate;
};

}  // namespace cocos2d
