// Settings and progress kept between runs.
//
// One text value per key, read back by any getter: booleans are stored as "true"/"false",
// integers as decimal text; getStringForKey of a boolean gives "true"/"false", getIntegerForKey
// of a text is its atoi, getBoolForKey is true only for "true"; an absent key gives the default.
// The store lives in memory; only flush() (and purgeSharedUserDefault) write the file, by default
// <working directory>/data/UserDefault.xml (the folder is created when missing). A write goes to
// "<file>.tmp" which is then renamed over the file, so a failed write (logged) leaves the old file
// intact. Keys and values are XML-escaped attribute values and text (never element names); a key
// or value that is not valid XML text (invalid UTF-8, control bytes) is kept hex-encoded. A
// missing or malformed file loads as an empty store with one log line.
#pragma once

#include <map>
#include <string>

namespace cocos2d {

class CCUserDefault {
public:
    static CCUserDefault* sharedUserDefault();
    // Writes the file and drops the instance (the director's end).
    static void purgeSharedUserDefault();
    static std::string getXMLFilePath();

    bool getBoolForKey(const char* key, bool defaultValue = false);
    int getIntegerForKey(const char* key, int defaultValue = 0);
    float getFloatForKey(const char* key, float defaultValue = 0.0f);
    double getDoubleForKey(const char* key, double defaultValue = 0.0);
    std::string getStringForKey(const char* key, const std::string& defaultValue = "");

    void setBoolForKey(const char* key, bool value);
    void setIntegerForKey(const char* key, int value);
    void setFloatForKey(const char* key, float value);
    void setDoubleForKey(const char* key, double value);
    void setStringForKey(const char* key, const std::string& value);

    // Writes the whole store; false (with one log line) when the file could not be replaced.
    bool flush();

    // Tests.
    // Uses another file (empty: back to the default); drops the current instance unflushed.
    static void setFilePathForTests(const std::string& path);
    // Drops the instance unflushed and restores the default path.
    static void resetForTests();
    // Makes the next writes fail after half of the temporary file was written (a full disk).
    static void setFailWritesForTests(bool fail);
    // Throws away memory and reads the file again (the next run).
    void reload();
    // Loses everything set since the last flush (the program was killed).
    void discardUnflushed() { reload(); }
    bool hasKey(const char* key) const;

private:
    CCUserDefault();
    void load();
    const std::string* find(const char* key) const;

    std::string m_path;
    std::map<std::string, std::string> m_values;
};

}  // namespace cocos2d
