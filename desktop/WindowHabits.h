#pragma once

#include "engine/base/Geometry.h"

struct SDL_Cursor;
struct SDL_Window;

// What a desktop player expects of the window beyond the touches: the game's icon, a minimum
// size at which the bar's labels stay whole, a hand over what can be touched, and a double-click
// on a card that counts as one click. The host calls these; the table itself knows nothing of
// mice.
namespace desktop {

// The window's smallest size: half the 720 x 1280 design, where the labels are still whole.
inline constexpr int kMinimumWindowWidth = 360;
inline constexpr int kMinimumWindowHeight = 640;

// What lies under a point of the running table.
enum class Touchable { Nothing, Card, Stock, Button };

// Sets the window's icon (the data file "klondike.png"; logged when it cannot be read) and its
// minimum size.
void dressWindow(SDL_Window* window);

// The scene point shown at a point of the surface, in pixels from its top-left corner.
engine::Vec2 scenePointAt(float pixelX, float pixelY);

// What the player could touch at scene point `world` of the running table: a card that can be
// picked up, the stock (or its button), a button of the bar or of the open panel.
Touchable touchableAt(engine::Vec2 world);

// The second click of a double-click (SDL counts `clicks`) on a card would send that card, or
// the one uncovered, on at once: the first click already made the move.
bool isRepeatClickOnCard(int clicks, engine::Vec2 world);

// The pointer's shape: a hand over what can be touched, else the arrow. Owns its cursors.
class PointerShape {
public:
    PointerShape() = default;
    ~PointerShape();
    PointerShape(const PointerShape&) = delete;
    PointerShape& operator=(const PointerShape&) = delete;

    // Shows the shape for scene point `world`; nothing changes while the shape is already right.
    void update(engine::Vec2 world);
    bool showsHand() const { return hand; }

private:
    SDL_Cursor* handCursor = nullptr;  // owned
    SDL_Cursor* arrowCursor = nullptr; // owned
    bool hand = false;
};

} // namespace desktop
