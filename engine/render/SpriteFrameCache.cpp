/*
 * Loads atlas property lists into a shared table of named frames and hands those frames out by
 * name. Loading resolves the path, parses and checks the list, fetches the sheet through
 * TextureCache, then turns each entry into a frame; damaged entries are skipped and counted, while
 * a bad list is refused whole. The table holds one reference for each name. A second table records
 * which names came from which resolved path, and serves both to skip repeated loads and to unload
 * one file's frames.
 */
#include "engine/render/SpriteFrameCache.h"

#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/render/PropertyList.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/FileUtils.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

namespace engine {
namespace {

// Returning a reference to the pointer lets getInstance fill it and destroyInstance reset it, so a
// later getInstance builds a fresh, empty cache.
SpriteFrameCache*& instance() {
    static SpriteFrameCache* cache = nullptr;
    return cache;
}

// The numbers of "{{x,y},{w,h}}" or "{x,y}"; nothing unless there are exactly `count` finite ones.
std::optional<std::vector<float>> parseNumbers(const std::string& text, std::size_t count) {
    std::vector<float> numbers;
    std::string cleaned;
    for (char c : text) {
        // Braces become spaces, so nesting is not checked: "{{1,2},{3,4}}" turns into "1,2 , 3,4"
        // with spaces around it and yields four numbers.
        cleaned += (c == '{' || c == '}') ? ' ' : c;
    }
    const char* p = cleaned.c_str();
    while (true) {
        while (*p == ' ' || *p == '\t') {
            ++p;
        }
        if (*p == '\0') {
            break;
        }
        char* end = nullptr;
        const float v = std::strtof(p, &end);
        // When strtof reads nothing, as at a word or a doubled comma, end stays at p. A number too
        // large for a float comes back infinite and is refused as well.
        if (end == p || !std::isfinite(v)) {
            return std::nullopt;
        }
        numbers.push_back(v);
        p = end;
        while (*p == ' ' || *p == '\t') {
            ++p;
        }
        // Numbers must be parted by a comma, so "1 2" is refused, while a comma after the last
        // number is accepted.
        if (*p == ',') {
            ++p;
        } else if (*p != '\0') {
            return std::nullopt;
        }
    }
    if (numbers.size() != count) {
        return std::nullopt;
    }
    return numbers;
}

std::optional<Rect> parseRect(const Value& value) {
    const auto n = parseNumbers(value.asString(), 4);
    // Only a negative width or height is refused here; a negative origin passes and is caught by
    // makeFrame when there is a texture to check against.
    if (!n || (*n)[2] < 0 || (*n)[3] < 0) {
        return std::nullopt;
    }
    return Rect((*n)[0], (*n)[1], (*n)[2], (*n)[3]);
}

std::optional<Vec2> parsePoint(const Value& value) {
    const auto n = parseNumbers(value.asString(), 2);
    if (!n) {
        return std::nullopt;
    }
    return Vec2((*n)[0], (*n)[1]);
}

const Value* find(const ValueMap& map, const char* key) {
    auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

// One frame of a format 1 or 2 atlas; null when its entry is damaged or leaves the sheet.
// `scale` is the atlas's content scale, for a frame whose sheet could not be loaded.
SpriteFrame* makeFrame(const ValueMap& entry, Texture2D* texture, float scale) {
    const Value* frameValue = find(entry, "frame");
    const auto rect = frameValue ? parseRect(*frameValue) : std::nullopt;
    if (!rect) {
        return nullptr;
    }
    const Value* rotatedValue = find(entry, "rotated");
    const bool rotated = rotatedValue && rotatedValue->asBool();
    Vec2 offset;
    if (const Value* v = find(entry, "offset")) {
        const auto p = parsePoint(*v);
        if (!p) {
            return nullptr;
        }
        offset = *p;
    }
    // An entry without "sourceSize" takes the size of its rect as the original size. One that has
    // the key but cannot be parsed is damaged, not defaulted.
    Size original = rect->size;
    if (const Value* v = find(entry, "sourceSize")) {
        const auto p = parsePoint(*v);
        if (!p || p->x < 0 || p->y < 0) {
            return nullptr;
        }
        original = Size(p->x, p->y);
    }
    if (texture) {
        // Rotation swaps the sides a frame takes up on the sheet, as in getSourceRect. A rotated
        // 30 by 50 frame at x 100 reaches x 150, so the sheet must be at least 150 pixels wide.
        const float w = rotated ? rect->size.height : rect->size.width;
        const float h = rotated ? rect->size.width : rect->size.height;
        if (rect->getMinX() < 0 || rect->getMinY() < 0 ||
            rect->getMinX() + w > static_cast<float>(texture->getPixelsWide()) ||
            rect->getMinY() + h > static_cast<float>(texture->getPixelsHigh())) {
            return nullptr;
        }
    }
    return SpriteFrame::create(texture, *rect, rotated, offset, original, scale);
}

} // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    if (!instance()) {
        instance() = new SpriteFrameCache();
    }
    return instance();
}

void SpriteFrameCache::destroyInstance() {
    delete instance();
    instance() = nullptr;
}

SpriteFrameCache::~SpriteFrameCache() {
    removeSpriteFrames();
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    FileUtils* files = FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(plist);
    if (path.empty()) {
        logPrint(LogPriority::Warn, kEngineLogTag, "SpriteFrameCache: cannot find \"%s\"",
                 plist.c_str());
        return false;
    }
    // The key is the resolved path, so two names leading to one file load it once. The file is not
    // read again until removeSpriteFramesFromFile or removeSpriteFrames drops its entry, even if
    // single frames were removed by name.
    if (framesOfFile.count(path)) {
        return true;
    }
    // An unreadable file is reported by FileUtils; an empty one counts as damaged.
    const std::string text = files->getStringFromFile(path);
    Value root;
    if (text.empty() && !files->isFileExist(path)) {
        return false;
    }
    if (!PropertyList::parse(text, root) || root.getType() != Value::Type::Map) {
        logPrint(LogPriority::Warn, kEngineLogTag, "SpriteFrameCache: cannot read \"%s\"",
                 plist.c_str());
        return false;
    }
    // dict, metadata and framesValue all point into root, which must stay alive and unchanged
    // until the loop below is done.
    const ValueMap& dict = root.asValueMap();
    const Value* framesValue = find(dict, "frames");
    const ValueMap* metadata = nullptr;
    if (const Value* v = find(dict, "metadata"); v && v->getType() == Value::Type::Map) {
        metadata = &v->asValueMap();
    }
    // Format stays 0 when the metadata or its "format" key is absent, and the range check below
    // then refuses the atlas.
    int format = 0;
    if (metadata) {
        if (const Value* v = find(*metadata, "format")) {
            format = v->asInt();
        }
    }
    if (!framesValue || framesValue->getType() != Value::Type::Map || format < 1 || format > 2) {
        logPrint(LogPriority::Warn, kEngineLogTag,
                 "SpriteFrameCache: \"%s\" is not a format 1 or 2 atlas", plist.c_str());
        return false;
    }

    // The sheet lies beside the plist; without a name, it is the plist's with ".png".
    std::filesystem::path texturePath(path);
    std::string textureName;
    if (const Value* v = metadata ? find(*metadata, "textureFileName") : nullptr) {
        textureName = v->asString();
    }
    if (textureName.empty()) {
        texturePath.replace_extension(".png");
    } else {
        texturePath = texturePath.parent_path() / textureName;
    }
    TextureCache* textures = TextureCache::getInstance();
    // A null texture does not stop the load: frames are still made, without the bounds check and
    // with the scale looked up from the plist's path.
    Texture2D* texture = textures->addImage(texturePath.string());
    const float scale = textures->contentScaleForPath(path);

    // The entry is created only after every check that can return false, so a refused file can be
    // tried again. From here on the file counts as loaded, even if all its frames prove damaged.
    std::set<std::string>& names = framesOfFile[path];
    int damaged = 0;
    for (const auto& [name, entry] : framesValue->asValueMap()) {
        SpriteFrame* frame = entry.getType() == Value::Type::Map
                                 ? makeFrame(entry.asValueMap(), texture, scale)
                                 : nullptr;
        if (!frame) {
            ++damaged;
            continue;
        }
        addSpriteFrame(frame, name);
        names.insert(name);
    }
    if (damaged > 0) {
        logPrint(LogPriority::Warn, kEngineLogTag,
                 "SpriteFrameCache: %d damaged frames skipped in \"%s\"", damaged, plist.c_str());
    }
    return true;
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    return framesOfFile.count(FileUtils::getInstance()->fullPathForFilename(plist)) > 0;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) {
        return;
    }
    // Retaining comes before the release below, because the same frame may be added again under
    // its own name and could otherwise be destroyed while being stored.
    frame->retain();
    // Once the name has been supplied, a later lack of it is worth a new warning.
    reportedMissing.erase(name);
    // try_emplace leaves an existing entry as it was, so the old frame can still be released
    // before the new one takes its place.
    auto [it, inserted] = frames.try_emplace(name, frame);
    if (!inserted) {
        it->second->release();
        it->second = frame;
    }
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames.find(name);
    if (it == frames.end()) {
        // A scene asks for the same picture many times (every card back, every frame of a
        // layout): one line a missing name says all there is to say.
        if (reportedMissing.insert(name).second) {
            logPrint(LogPriority::Warn, kEngineLogTag, "SpriteFrameCache: no frame \"%s\"",
                     name.c_str());
        }
        return nullptr;
    }
    // The caller gets no reference of its own and must retain the frame to keep it past its
    // removal from the cache.
    return it->second;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    auto it = frames.find(name);
    // An unknown name is ignored, which removeSpriteFramesFromFile relies on when a frame of the
    // file has already been removed by name.
    if (it != frames.end()) {
        it->second->release();
        frames.erase(it);
    }
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto it = framesOfFile.find(FileUtils::getInstance()->fullPathForFilename(plist));
    if (it == framesOfFile.end()) {
        return;
    }
    for (const std::string& name : it->second) {
        removeSpriteFrameByName(name);
    }
    // The entry owns the set of names being walked above, so it can be erased only after the loop.
    framesOfFile.erase(it);
}

void SpriteFrameCache::removeSpriteFrames() {
    for (auto& [name, frame] : frames) {
        frame->release();
    }
    frames.clear();
    // Forgetting the files together with the frames lets addSpriteFramesWithFile load them again
    // instead of returning early.
    framesOfFile.clear();
    reportedMissing.clear();
}

} // namespace engine
