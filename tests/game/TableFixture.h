#pragma once

// Fixtures for the table's tests: the real engine, headless, with a settings store of its own and
// the silent audio back end, and a playing table that can be set from a short text picture.
//
//   EngineFixture  a director behind a 720 x 1280 view (one scene unit per screen pixel), the
//                  SDL image codec and font back end, the card and menu atlases loaded, a fresh
//                  settings store in a temporary data directory, the silent audio back end. No
//                  scene.
//   TableFixture   the same, plus a running GameScene made by GameScene::createScene(0) with a
//                  fixed deal seed, and helpers to set and read the piles, touch the screen at
//                  scene points and step time.
//
// The table picture (setTable, tableText) has one line per pile that is not empty:
//
//   0: h1                 tableau piles 0..6, bottom card first
//   6: [c4] [c5] h8 s7    a card in brackets lies face down
//   waste: d2 c2@1        the waste (8); "@n" gives a draw-three fan slot (default below)
//   stock: [s1] [h2]      the stock (9), bottom first; its cards always lie face down
//   10: d1 d2             foundations 10..13
//
// A card is its suit letter (d c h s) and value (1..13). Piles not named are empty; the table need
// not hold all 52 cards. Waste cards without "@n" get the slots a draw would leave: the top card
// 0, the one below it 1, all others 2.

#include "../store/ScratchStore.h"
#include "app/ShadowRenderTexture.h"
#include "app/SoundEngine.h"
#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/nodes/Scene.h"
#include "engine/render/FontBackend.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/render/sdl/SdlFontBackend.h"
#include "engine/render/sdl/SdlImageCodec.h"
#include "engine/storage/FileUtils.h"
#include "game/CardSprite.h"
#include "game/GameScene.h"
#include "game/Lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace table_testing {

class EngineFixture : public ::testing::Test {
public:
    static constexpr float kFrame = 1.0f / 60;
    static constexpr float kWidth = 720;
    static constexpr float kHeight = 1280;

    void SetUp() override {
        engine::ImageCodec::install(std::make_unique<engine::sdl::SdlImageCodec>());
        if (!engine::FontBackend::get()) {
            engine::FontBackend::install(engine::sdl::SdlFontBackend::create());
        }
        auto backend = std::make_unique<engine::SilentAudioBackend>();
        audio = backend.get();
        engine::AudioEngine::setBackend(std::move(backend));

        view = engine::GLView::create("test");
        view->setFrameSize(kWidth, kHeight);
        view->setDesignResolutionSize(kWidth, kHeight, engine::ResolutionPolicy::FIXED_HEIGHT);
        director().setOpenGLView(view);

        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("cards-compressor.plist");
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("menu.plist");
        // Class-wide switches that an earlier test may have left off.
        CardSprite::setMute(false);
        SoundEngine::getInstance()->setSEEnabled(true);
    }

    void TearDown() override {
        engine::Director::destroyInstance();
        engine::AutoreleasePool::getInstance().clear();
        engine::AudioEngine::setBackend(nullptr);
        audio = nullptr;
        // A launch may have chosen the half-size pictures; the next test starts from the full set.
        engine::FileUtils::getInstance()->setSearchResolutionsOrder({});
        engine::TextureCache::getInstance()->setContentScaleFactor(1);
    }

    static engine::Director& director() { return *engine::Director::getInstance(); }

    // One frame of 1/60 s.
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            director().mainLoop(kFrame);
        }
    }
    // Enough frames to cover `seconds`, rounded up.
    void stepFor(float seconds) { step(static_cast<int>(std::ceil(seconds / kFrame - 1e-3f))); }

    // The files played since the last call (AudioEngine's "play" calls), in order.
    std::vector<std::string> takePlayedSounds() {
        std::vector<std::string> files;
        if (!audio) {
            return files;
        }
        for (const auto& call : audio->getCalls()) {
            if (call.name == "play") {
                files.push_back(call.file);
            }
        }
        audio->clearCalls();
        return files;
    }

    // Another surface and design size, one pixel per scene unit; scenes made from now on lay
    // out for it.
    void resizeView(float width, float height) {
        view->setFrameSize(width, height);
        view->setDesignResolutionSize(width, height, engine::ResolutionPolicy::FIXED_HEIGHT);
    }

    // Screen points for the view: one pixel per scene unit, y down.
    void touchBegin(engine::Vec2 p, intptr_t id = 1) {
        float x = p.x, y = view->getFrameSize().height - p.y;
        view->handleTouchesBegin(1, &id, &x, &y);
    }
    void touchMove(engine::Vec2 p, intptr_t id = 1) {
        float x = p.x, y = view->getFrameSize().height - p.y;
        view->handleTouchesMove(1, &id, &x, &y);
    }
    void touchEnd(engine::Vec2 p, intptr_t id = 1) {
        float x = p.x, y = view->getFrameSize().height - p.y;
        view->handleTouchesEnd(1, &id, &x, &y);
    }

    store_testing::ScratchStore scratch;
    engine::GLView* view = nullptr;              // retained by the director
    engine::SilentAudioBackend* audio = nullptr; // owned by AudioEngine
};

class TableFixture : public EngineFixture {
public:
    static constexpr unsigned kSeed = 1;

    void SetUp() override {
        EngineFixture::SetUp();
        GameScene::setDealSeed(kSeed);
        startScene();
    }

    void TearDown() override {
        table = nullptr;
        GameScene::setDealSeed(std::nullopt);
        EngineFixture::TearDown();
    }

    // A new table scene with the settings as they are stored now (write settings first to start
    // in draw-three mode, say); the old one, if any, is replaced. Runs one frame so that the scene
    // is on stage.
    void startScene(float bottom = 0) {
        engine::Scene* scene = GameScene::createScene(bottom);
        ASSERT_NE(scene, nullptr);
        table = GameScene::findIn(scene);
        ASSERT_NE(table, nullptr);
        if (director().getRunningScene()) {
            director().replaceScene(scene);
        } else {
            director().runWithScene(scene);
        }
        step();
    }

    // Replaces every card of the table by the cards of the picture, each placed at once at its
    // place, with no history; the old cards leave the scene and its shadow layers. The move
    // counter is left as it is.
    void setTable(const std::string& picture) {
        std::vector<ShadowRenderTexture*> shadows;
        for (engine::Node* child : table->getChildren()) {
            if (auto* shadow = dynamic_cast<ShadowRenderTexture*>(child)) {
                shadows.push_back(shadow);
            }
        }
        for (int line : kAllLines) {
            CardList* pile = table->pileForLine(line);
            for (const auto& card : *pile) {
                for (ShadowRenderTexture* shadow : shadows) {
                    shadow->deleteNode(card);
                }
                card->removeFromParent();
            }
            pile->clear();
        }

        std::istringstream lines(picture);
        std::string row;
        while (std::getline(lines, row)) {
            const std::size_t colon = row.find(':');
            if (colon == std::string::npos) {
                if (row.find_first_not_of(" \t") != std::string::npos) {
                    ADD_FAILURE() << "table picture: no pile in \"" << row << "\"";
                }
                continue;
            }
            const int line = lineNumber(trim(row.substr(0, colon)));
            if (line < 0) {
                ADD_FAILURE() << "table picture: unknown pile in \"" << row << "\"";
                continue;
            }
            std::istringstream codes(row.substr(colon + 1));
            std::string code;
            std::vector<std::optional<int>> slots;
            while (codes >> code) {
                Parsed parsed;
                if (!parseCard(code, parsed)) {
                    ADD_FAILURE() << "table picture: bad card \"" << code << "\"";
                    continue;
                }
                const bool faceDown = line == kDeckLine || (line != kOpenedLine && parsed.faceDown);
                CardSprite* card = table->makeCardSprite(parsed.suit, parsed.val, faceDown);
                // makeCardSprite puts the card on the scene but in no pile.
                card->setLine(line);
                table->pileForLine(line)->push_back(card);
                slots.push_back(parsed.slot);
            }
            if (line == kOpenedLine) {
                CardList& waste = *table->pileForLine(kOpenedLine);
                for (std::size_t i = 0; i < waste.size(); ++i) {
                    const std::size_t fromTop = waste.size() - 1 - i;
                    const int natural = fromTop < 2 ? static_cast<int>(fromTop) : 2;
                    waste[i]->setTag(slots[i].value_or(natural));
                }
            }
        }
        for (int line : kAllLines) {
            for (const auto& card : *table->pileForLine(line)) {
                card->setPosition(table->getCardPos(card));
            }
        }
    }

    // The picture of the table as it is now, in the format setTable reads; waste slots are not
    // shown.
    std::string tableText() const {
        std::string text;
        for (int line : kAllLines) {
            const CardList& pile = *table->pileForLine(line);
            if (pile.empty()) {
                continue;
            }
            text += lineName(line) + ":";
            for (const auto& card : pile) {
                text += " " + codeOf(card);
            }
            text += "\n";
        }
        return text;
    }

    // The piles whose resting cards (at the resting z-order, neither moving nor turning) are not
    // drawn bottom card first, each as "line: the cards in drawing order"; empty when all are.
    // Drawing order is the order the renderer visits the scene's children in.
    std::string restingOrderFaults() const {
        table->sortAllChildren();
        const std::vector<engine::Node*>& drawn = table->getChildren();
        std::string faults;
        for (int line : kAllLines) {
            std::vector<std::pair<std::size_t, const CardSprite*>> resting;
            for (const auto& c : *table->pileForLine(line)) {
                if (c->getLocalZOrder() == GameScene::kRestingCardZ && !c->getMoving() &&
                    !c->getFliping()) {
                    const auto at = std::find(drawn.begin(), drawn.end(), c.get());
                    resting.emplace_back(static_cast<std::size_t>(at - drawn.begin()), c.get());
                }
            }
            if (std::is_sorted(resting.begin(), resting.end())) {
                continue;
            }
            std::sort(resting.begin(), resting.end());
            faults += lineName(line) + ":";
            for (const auto& [index, c] : resting) {
                faults += " " + codeOf(c);
            }
            faults += "\n";
        }
        return faults;
    }

    // The card of that code ("h12") in any pile, or null.
    CardSprite* card(const std::string& code) const {
        for (int line : kAllLines) {
            for (const auto& candidate : *table->pileForLine(line)) {
                if (codeOf(candidate, false) == code) {
                    return candidate;
                }
            }
        }
        return nullptr;
    }

    // "h12", or "[h12]" for a face-down card when `marked`.
    static std::string codeOf(const CardSprite* card, bool marked = true) {
        static constexpr char kLetters[] = {'d', 'c', 'h', 's'};
        const int suit = card->getSuit();
        std::string code = (suit >= 0 && suit < 4) ? std::string(1, kLetters[suit]) : "?";
        code += std::to_string(card->getVal());
        return marked && card->getSide() ? "[" + code + "]" : code;
    }

    GameScene* table = nullptr; // retained by the running scene

private:
    struct Parsed {
        Suit suit = Dummy;
        int val = 0;
        bool faceDown = false;
        std::optional<int> slot;
    };

    static std::string trim(const std::string& text) {
        const std::size_t first = text.find_first_not_of(" \t");
        const std::size_t last = text.find_last_not_of(" \t");
        return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    }

    static int lineNumber(const std::string& name) {
        if (name == "waste") {
            return kOpenedLine;
        }
        if (name == "stock") {
            return kDeckLine;
        }
        for (int line : kAllLines) {
            if (name == std::to_string(line)) {
                return line;
            }
        }
        return -1;
    }

    static std::string lineName(int line) {
        return line == kOpenedLine ? "waste" : line == kDeckLine ? "stock" : std::to_string(line);
    }

    static bool parseCard(std::string code, Parsed& out) {
        const std::size_t at = code.find('@');
        if (at != std::string::npos) {
            const std::string slot = code.substr(at + 1);
            if (slot.size() != 1 || slot[0] < '0' || slot[0] > '2') {
                return false;
            }
            out.slot = slot[0] - '0';
            code.erase(at);
        }
        if (code.size() >= 2 && code.front() == '[' && code.back() == ']') {
            out.faceDown = true;
            code = code.substr(1, code.size() - 2);
        }
        if (code.size() < 2) {
            return false;
        }
        switch (code[0]) {
        case 'd':
            out.suit = Diamond;
            break;
        case 'c':
            out.suit = Club;
            break;
        case 'h':
            out.suit = Heart;
            break;
        case 's':
            out.suit = Spade;
            break;
        default:
            return false;
        }
        const std::string number = code.substr(1);
        if (number.find_first_not_of("0123456789") != std::string::npos || number.size() > 2) {
            return false;
        }
        out.val = std::stoi(number);
        return out.val >= 1 && out.val <= 13;
    }
};

} // namespace table_testing
