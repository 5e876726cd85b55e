#pragma once

#include "engine/base/Geometry.h"
#include "engine/nodes/Sprite.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

// The kinds of card. Red suits are even and black suits odd: two playing cards differ in colour
// exactly when the sum of their suits is odd.
enum Suit : int { Diamond = 0, Club = 1, Heart = 2, Spade = 3, Dummy = 4, Homecell = 5 };

// One card on the table: the model (suit, value, side, pile, move history for undo) and its
// picture, a sprite of the card atlas that animates itself (queued moves, the flip and its hop).
// Placeholders of kind Dummy and Homecell (value 0) serve as pile frames, the stock's tap area
// and throw-away probes for pile positions.
//
// Reference counted: `createWith` returns an autoreleased card; the scene's children and every
// pile that lists the card hold references.
class CardSprite : public engine::Sprite {
public:
    using Callback = std::function<void(CardSprite*)>;

    // Action tags of a card.
    static constexpr int kDelayedMoveTag = 0;
    static constexpr int kMoveTag = 1;
    static constexpr int kHopTag = 2;
    // The scene's re-spacing of a tableau pile (a plain move to the card's new place): cancelled
    // like the card's own moves.
    static constexpr int kRespaceTag = 3;
    static constexpr float kMoveDuration = 0.27f;

    static CardSprite* createWith(Suit suit, int val, bool side);
    // The sprite-frame name of the picture: "dummy.png", a back "ura%d.png" or a face "h12.png".
    static std::string getCardImageFileName(Suit suit, int val, bool side);
    static void setMute(bool mute);
    static bool isMute();

    virtual Suit getSuit() const { return suit; }
    virtual void setSuit(Suit s) { suit = s; }
    virtual int getVal() const { return val; }
    virtual void setVal(int v) { val = v; }
    // True while the card lies face down. Setting it does not change the picture.
    virtual bool getSide() const { return side; }
    virtual void setSide(bool s) { side = s; }
    virtual int getLine() const { return line; }
    virtual void setLine(int l) { line = l; }
    virtual bool getMoving() const { return moving; }
    virtual void setMoving(bool m) { moving = m; }
    virtual bool getFliping() const { return fliping; }
    virtual void setFliping(bool f) { fliping = f; }

    void changeImage();
    // Queues a move of the card's centre to `pos`, starting after `delay` seconds (0: now). Each
    // start takes the oldest request still queued and cuts off a move that is running.
    void moveActionTo(const engine::Vec2& pos, float delay);
    // Starts the oldest queued move; it takes over from a move or re-spacing still running.
    void moveaction();
    void flipfaceup(float delay);
    void flipfacedown(float delay);
    void runFlipAction(float delay);
    // Cancels every queued and running move, the re-spacing included; the card stays where it is.
    void stopMoveActions();

    // History: move number -> the line the card came from at that move, or kTurnedUp
    // (game/Lines.h) when it was turned face up at that move.
    void pushHistory(int k, int v);
    int checkLastHistory(int k) const;
    void deleteLastHistroy();
    void deleteHistroy(int k);
    const std::map<int, int>& getHistory() const { return history; }

    // The card's record in the suspended game.
    std::string getJsonString() const;

    void setStartCallback(Callback callback) { startCallback = std::move(callback); }
    void setEndCallback(Callback callback) { endCallback = std::move(callback); }
    const Callback& getStartCallback() const { return startCallback; }
    const Callback& getEndCallback() const { return endCallback; }
    const std::vector<engine::Vec2>& getMoveTargets() const { return moveTargets; }

protected:
    CardSprite() = default;

private:
    void flipStep();

    Suit suit = Dummy;
    int val = 0;
    bool side = false;
    int line = 0;
    bool moving = false;
    bool fliping = false;
    // New requests at the front, the oldest taken from the back.
    std::vector<engine::Vec2> moveTargets;
    std::map<int, int> history;
    Callback startCallback;
    Callback endCallback;
};
