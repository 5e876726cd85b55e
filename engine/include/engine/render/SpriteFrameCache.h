#pragma once

#include <map>
#include <set>
#include <string>

namespace engine {

class SpriteFrame;

// Named sprite frames from XML plist atlases. An atlas plist has a root dict with "frames" (frame
// name -> dict with "frame" "{{x,y},{w,h}}" in texels from the sheet's top-left, "offset"
// "{x,y}", "rotated" (stored 90 degrees clockwise), "sourceColorRect" and "sourceSize" "{w,h}")
// and "metadata" ("format" 2, "size", "textureFileName" relative to the plist). An atlas of a
// resolution sub-folder describes its own sheet's texels; its frames get that set's content scale
// (TextureCache). Main thread only.
class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    // Adds the atlas's frames (a file loaded before is not read again). False, with one log line
    // and no frames added, when the plist is missing or damaged. When its picture cannot be
    // loaded the frames are still added, without a texture, so their sizes are known.
    bool addSpriteFramesWithFile(const std::string& plist);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;
    // Adds or replaces one frame under a name.
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);

    // The frame, or null with one log line.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const; // retained by the cache

    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFrames();
    std::size_t getSpriteFrameCount() const { return frames.size(); }

private:
    SpriteFrameCache() = default;
    ~SpriteFrameCache();

    std::map<std::string, SpriteFrame*> frames;                // one reference each
    std::map<std::string, std::set<std::string>> framesOfFile; // full plist path -> frame names
    mutable std::set<std::string> reportedMissing;             // names asked for and logged missing
};

} // namespace engine
