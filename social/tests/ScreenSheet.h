// A sprite sheet plist for the screens' tests: 40x40 frames of the given names on the main
// sheet's texture.
#pragma once

#include <initializer_list>
#include <string>

namespace servicetest {

inline std::string mainSheet(std::initializer_list<const char*> names) {
    auto rect = [](int w, int h) { return "{{0,0},{" + std::to_string(w) + "," + std::to_string(h) + "}}"; };
    std::string d;
    for (const char* n : names)
        d += std::string("<key>") + n + "</key><dict><key>frame</key><string>" + rect(40, 40) +
             "</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/><key>sourceColorRect</key>"
             "<string>" + rect(40, 40) + "</string><key>sourceSize</key><string>{40,40}</string></dict>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>" + d +
           "</dict><key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key>"
           "<string>MainSpriteSheet.png</string><key>size</key><string>{512,512}</string></dict></dict></plist>\n";
}

}  // namespace servicetest
