/*
 * A text label that takes typed input. Text and deletions arrive in insertText and deleteBackward,
 * are offered to the delegate, and reach setString only if the delegate does not take them by
 * returning true. m_pInputText holds what was typed; while it is empty the placeholder is rendered
 * in its own colour.
 */
#include "CCTextFieldTTF.h"

#include "BMFontConfig.h"

namespace cocos2d {

CCTextFieldTTF::CCTextFieldTTF() : m_ColorSpaceHolder(ccc3(127, 127, 127)), m_pDelegate(nullptr) {}

CCTextFieldTTF::~CCTextFieldTTF() {}

CCTextFieldTTF* CCTextFieldTTF::textFieldWithPlaceHolder(const char* placeholder, const char* fontName,
                                                         float fontSize) {
    CCTextFieldTTF* field = new CCTextFieldTTF();
    if (!field->initWithPlaceHolder(placeholder, fontName, fontSize)) {
        delete field;
        return nullptr;
    }
    field->autorelease();
    return field;
}

bool CCTextFieldTTF::initWithPlaceHolder(const char* placeholder, const char* fontName, float fontSize) {
    m_pPlaceHolder = placeholder ? placeholder : "";
    return CCLabelTTF::initWithString("", fontName, fontSize);
}

bool CCTextFieldTTF::attachWithIME() { return CCIMEDelegate::attachWithIME(); }

bool CCTextFieldTTF::detachWithIME() { return CCIMEDelegate::detachWithIME(); }

// True from the delegate refuses the attach. Without a delegate it is allowed, and detaching
// follows the same rule.
bool CCTextFieldTTF::canAttachWithIME() { return !(m_pDelegate && m_pDelegate->onTextFieldAttachWithIME(this)); }

bool CCTextFieldTTF::canDetachWithIME() { return !(m_pDelegate && m_pDelegate->onTextFieldDetachWithIME(this)); }

void CCTextFieldTTF::setString(const char* text) {
    m_pInputText = text ? text : "";
    // m_sString follows the typed text and never the placeholder, so it stays empty while the
    // placeholder is on screen.
    m_sString = m_pInputText;
    renderText(m_pInputText.empty() ? m_pPlaceHolder : m_pInputText);
}

void CCTextFieldTTF::setPlaceHolder(const char* text) {
    m_pPlaceHolder = text ? text : "";
    // While there is typed text the placeholder is hidden, so the new one is only stored and shows
    // up once the input becomes empty.
    if (m_pInputText.empty()) renderText(m_pPlaceHolder);
}

// Counts characters and not bytes, so it can be smaller than the size of the stored string.
int CCTextFieldTTF::getCharCount() const { return static_cast<int>(draw_detail::utf8Length(m_pInputText)); }

void CCTextFieldTTF::insertText(const char* text, int len) {
    if (!text || len <= 0) return;
    // len sets the end of the input, so the text need not be zero-terminated.
    const std::string all(text, static_cast<size_t>(len));
    size_t start = 0;
    // Splits the input at newlines: "ab\ncd" inserts "ab", then a Return, and "cd" only if the
    // field is still attached afterwards. Empty parts, as between two newlines in a row, are
    // skipped.
    for (;;) {
        const size_t newline = all.find('\n', start);
        const std::string part = all.substr(start, newline == std::string::npos ? std::string::npos : newline - start);
        if (!part.empty()) insertLine(part);
        if (newline == std::string::npos) break;
        insertReturn();
        CCIMEDispatcher* ime = CCIMEDispatcher::existingDispatcher();
        if (!ime || ime->getAttachedDelegate() != this) break;  // input ended with the Return
        start = newline + 1;
    }
}

void CCTextFieldTTF::insertLine(const std::string& inserted) {
    if (m_pDelegate && m_pDelegate->onTextFieldInsertText(this, inserted.c_str(), static_cast<int>(inserted.size())))
        return;
    setString((m_pInputText + inserted).c_str());
}

void CCTextFieldTTF::insertReturn() {
    // The delegate sees Return as inserted text first; unless it takes it, input ends (which
    // asks the delegate again through detachWithIME).
    if (m_pDelegate && m_pDelegate->onTextFieldInsertText(this, "\n", 1)) return;
    detachWithIME();
}

void CCTextFieldTTF::deleteBackward() {
    if (m_pInputText.empty()) return;
    // Removes a whole UTF-8 character so that no partial sequence is left: "aé" is three bytes,
    // the last two go, and the cut is at 1.
    const size_t bytes = draw_detail::utf8LastCharBytes(m_pInputText);
    const size_t at = m_pInputText.size() - bytes;
    if (m_pDelegate && m_pDelegate->onTextFieldDeleteBackward(this, m_pInputText.c_str() + at, static_cast<int>(bytes)))
        return;
    setString(m_pInputText.substr(0, at).c_str());
}

void CCTextFieldTTF::draw() {
    if (m_pDelegate && m_pDelegate->onDraw(this)) return;
    if (m_pInputText.empty()) {
        // The holder colour replaces the label's colour for this one draw and is then put back, so
        // typed text keeps the colour it was given.
        const ccColor3B saved = m_sColor;
        m_sColor = m_ColorSpaceHolder;
        CCLabelTTF::draw();
        m_sColor = saved;
        return;
    }
    CCLabelTTF::draw();
}

}  // namespace cocos2d
