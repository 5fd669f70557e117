// Receives the result of the modal text entry (TextFieldLabel). tag is the number the owner gave
// when it opened the entry.
#pragma once

class TextFieldListener {
public:
    virtual ~TextFieldListener() {}
    // The entry was confirmed with this text (possibly empty).
    virtual void editComplete(const char* text, int tag) = 0;
    // The entry was cancelled.
    virtual void editCanceled(int tag) {}
};
