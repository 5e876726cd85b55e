#pragma once

#include "engine/nodes/Scene.h"

#include <string>
#include <vector>

namespace engine {
class ParticleSystem;
class RenderTexture;
class Sprite;
class Touch;
} // namespace engine

namespace desktop {

// What `klondike` shows until the table replaces it: every kind of drawn node working on the
// real data files. The table background covers the screen; cards from the card atlas are fanned
// out, some face up and some face down, over a shadow made the way the table makes its own (the
// cards drawn into a render texture shown black at opacity 70, a little offset); a nine-patch
// panel with labels in the game's font and a menu item; the win's sparkles; one card that
// travels to show actions. A tap on a fanned card flips it; a tap anywhere else sends the
// travelling card there; "Again" plays the sparkles and the trips once more. Once its opening moves
// are over the scene is still, so a window showing it costs next to nothing.
class ShowcaseScene : public engine::Scene {
public:
    // Autoreleased; laid out for the director's visible area.
    static ShowcaseScene* create();

    // Draws the shadow picture of the cards before the scene itself.
    void visit(engine::Renderer* renderer, const engine::AffineTransform& parentTransform) override;

    // The card at a scene point (top-most first), or -1.
    int fannedCardAt(const engine::Vec2& scenePoint) const;
    // Flips fanned card `index` with a short turn; false while it is still turning.
    bool flipCard(int index);
    // Sends the travelling card to a scene point.
    void sendCardTo(const engine::Vec2& scenePoint);
    bool isCardFaceUp(int index) const;
    std::size_t getFannedCardCount() const { return fanned.size(); }

protected:
    ShowcaseScene() = default;
    bool init() override;

private:
    struct FannedCard {
        engine::Sprite* sprite = nullptr; // retained by the scene graph
        std::string face;                 // the frame of the card's face
        std::string back;                 // the frame of its back
        bool faceUp = true;
    };

    void addBackground();
    void addPanel();
    void addFan();
    void addTraveller();
    void addCelebration();
    void runOpeningTrips();
    // Plays the opening again: the sparkles and the travelling card's trips.
    void replay();
    void addShadow();
    void listenForTaps();
    void onTap(const engine::Vec2& scenePoint);

    std::vector<FannedCard> fanned;
    engine::Sprite* traveller = nullptr;           // retained by the scene graph
    engine::RenderTexture* shadow = nullptr;       // retained by the scene graph
    engine::ParticleSystem* celebration = nullptr; // retained by the scene graph
    std::vector<engine::Node*> shadowCasters;      // retained by the scene graph
    float cardScale = 1;
};

} // namespace desktop
