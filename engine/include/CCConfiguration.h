// Renderer limits, set by the renderer at start-up (and by tests).
#pragma once

namespace cocos2d {

class CCConfiguration {
public:
    static CCConfiguration* sharedConfiguration();
    static void purgeConfiguration();  // back to the defaults

    // Largest texture side in pixels (default 2048).
    int getMaxTextureSize() const { return m_maxTextureSize; }
    void setMaxTextureSize(int size) { m_maxTextureSize = size; }

private:
    CCConfiguration() {}
    int m_maxTextureSize = 2048;
};

}  // namespace cocos2d
