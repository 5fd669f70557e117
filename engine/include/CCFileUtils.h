// Resource paths, whole-file reading and property lists.
#pragma once

#include <string>

#include "CCMutableArray.h"
#include "CCMutableDictionary.h"
#include "CCString.h"

namespace cocos2d {

// Property-list values: <dict> is a CCPlistDictionary, <array> a CCPlistArray, and every scalar
// (<string>, <integer>, <real>, <date>, <data>) a CCString with the element's text; <true/> and
// <false/> become the CCString "true" / "false".
typedef CCMutableDictionary<std::string, CCObject*> CCPlistDictionary;
typedef CCMutableArray<CCObject*> CCPlistArray;

class CCFileUtils {
public:
    // The folder resources are read from, e.g. "app/native/Resources". A relative folder is taken
    // against the working directory at the time of the call and kept as an absolute path (so a
    // resolved name stays the same when resolved again). Empty: names stay as they are.
    static void setResourcePath(const char* path);
    static const char* getResourcePath();
    // Accepted and ignored.
    static void setPrefixPath(const char* path);

    // Resource path + "/" + name. An absolute name, or one already inside the resource path,
    // comes back unchanged. The text lives until the next drain of the autorelease pool; keep a
    // copy for longer.
    static const char* fullPathFromRelativePath(const char* name);
    static std::string fullPath(const std::string& name);  // same, as a std::string

    // Paths as given (resolve them first).
    static bool fileExists(const char* path);
    // The whole file in a new[] buffer the caller frees with delete[]; NOT NUL-terminated. Null
    // (size 0, one log line) when the file cannot be read. mode is accepted for compatibility.
    static unsigned char* getFileData(const char* path, const char* mode, unsigned long* size);
    static bool readFile(const std::string& path, std::string* contents);

    // Reads an XML property list whose root is a <dict>. A relative name is resolved through the
    // resource path. Autoreleased; null plus one log line when the file is missing, empty,
    // malformed or has no dict at its root.
    static CCPlistDictionary* dictionaryWithContentsOfFile(const char* name);
    // The same from a buffer (name appears in the log line).
    static CCPlistDictionary* dictionaryWithContentsOfData(const char* data, unsigned long size,
                                                           const char* name = "buffer");

    // Tests: resource path back to empty.
    static void resetForTests();
};

}  // namespace cocos2d
