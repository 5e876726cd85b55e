// The piles and the move rules: moving a card between piles, what may be picked up, where a card
// may go, which card goes home safely, and the target of a tap or a drop.
#include "app/GameLog.h"
#include "engine/actions/MoveTo.h"
#include "engine/base/Log.h"
#include "game/GameScene.h"

#include <algorithm>
#include <cassert>

namespace {

// Red suits are even, black suits odd.
bool differentColours(int suitA, int suitB) {
    // The sum is odd only when one suit is even and the other odd: suits 0 and 1 give 1, which
    // differs, while 1 and 3 give 4, which does not.
    return (suitA + suitB) % 2 != 0;
}

// Finds a card by identity, not by suit and value. Returns -1 when the pile does not hold it, so
// callers must check before using the index.
int indexIn(const CardList& pile, const CardSprite* card) {
    const auto it = std::find_if(pile.begin(), pile.end(),
                                 [card](const auto& entry) { return entry.get() == card; });
    return it == pile.end() ? -1 : static_cast<int>(it - pile.begin());
}

constexpr float kRespaceDuration = 0.27f;

} // namespace

// Maps a pile number to the member list itself, so changes made through the pointer change the
// table. Numbers that belong to no pile, such as 7, give null.
CardList* GameScene::pileForLine(int line) {
    if (isTableau(line)) {
        return &lines[static_cast<std::size_t>(line)];
    }
    if (isHomecell(line)) {
        return &homecells[homecellIndex(line)];
    }
    if (line == kOpenedLine) {
        return &opened;
    }
    if (line == kDeckLine) {
        return &deck;
    }
    return nullptr;
}

void GameScene::replaceCard(CardSprite* card, int line, int historyKey) {
    CardList* target = pileForLine(line);
    assert(card && target && "replaceCard: a card and a pile number 0..6, 8, 9, 10..13");
    if (!card || !target) {
        return;
    }
    // The card may be held by its old pile alone for a moment.
    const engine::RefPtr<CardSprite> keep(card);
    // Read before setLine overwrites it: the old number is needed both to find the source pile and
    // for the history entry.
    const int from = card->getLine();
    card->setLine(line);
    // A card whose old number names no pile is simply added to the target. A move within one pile
    // puts the card at its end.
    if (CardList* source = pileForLine(from)) {
        const int index = indexIn(*source, card);
        if (index >= 0) {
            source->erase(source->begin() + index);
        }
    }
    target->push_back(card);
    // A negative key moves the card without recording the move.
    if (historyKey >= 0) {
        card->pushHistory(historyKey, from);
    }
}

// Returns the card lying directly on this one in the tableau. Null means the card is the last of
// its pile, is in another kind of pile, or is missing from the pile its line names, which is
// logged.
CardSprite* GameScene::getNextCard(CardSprite* card) {
    if (!card || !isTableau(card->getLine())) {
        return nullptr;
    }
    const CardList& pile = lines[static_cast<std::size_t>(card->getLine())];
    const int index = indexIn(pile, card);
    if (index < 0) {
        engine::logPrint(engine::LogPriority::Warn, game::kLogTag,
                         "%s: Not exist the card(%d %d) in LINE(%d)", "getNextCard",
                         static_cast<int>(card->getSuit()), card->getVal(), card->getLine());
        return nullptr;
    }
    const std::size_t next = static_cast<std::size_t>(index) + 1;
    return next < pile.size() ? pile[next].get() : nullptr;
}

// Walks from the card to the end of its pile. Every card on the way must have neither getSide nor
// getFliping set, and neighbours must differ in colour. Outside the tableau getNextCard gives
// null, so only the card itself is tested.
bool GameScene::chkCanStartMove(CardSprite* card) {
    for (CardSprite* c = card; c;) {
        if (c->getSide() || c->getFliping()) {
            return false;
        }
        CardSprite* next = getNextCard(c);
        if (!next) {
            return true;
        }
        if (!differentColours(c->getSuit(), next->getSuit())) {
            return false;
        }
        c = next;
    }
    // Reached only when the card passed in is null.
    return false;
}

// Judges one card against the end of the target pile. It does not look at cards lying on it; the
// callers keep longer runs away from the foundations.
bool GameScene::chkCanMoveTo(const CardSprite* card, int line) {
    assert(card && (isTableau(line) || isHomecell(line)) &&
           "chkCanMoveTo: a card and a tableau pile or foundation");
    if (!card || !(isTableau(line) || isHomecell(line))) {
        return false;
    }
    const CardList& pile = *pileForLine(line);
    if (isTableau(line)) {
        if (pile.empty()) {
            return card->getVal() == 13;
        }
        const CardSprite* top = pile.back();
        // A red 9 fits a black 10, since 10 - 1 = 9. An empty pile takes only a 13.
        return differentColours(top->getSuit(), card->getSuit()) &&
               top->getVal() - 1 == card->getVal();
    }
    if (pile.empty()) {
        // Each suit has its own foundation, so an ace is refused by the other empty ones.
        return line == homecellFor(card->getSuit()) && card->getVal() == 1;
    }
    const CardSprite* top = pile.back();
    return top->getSuit() == card->getSuit() && top->getVal() + 1 == card->getVal();
}

bool GameScene::shouldIgotohomecell(const CardSprite* card) {
    if (!card || card->getSuit() > Spade) {
        return false;
    }
    const int v = card->getVal();
    // Foundations are built up from the ace without gaps, so the size is also the value of the top
    // card.
    const int h = static_cast<int>(homecells[static_cast<std::size_t>(card->getSuit())].size());
    if (v > h + 1) {
        return false;
    }
    if (v <= 2) {
        return true;
    }
    // The two foundations of the other colour: clubs and spades for a red card, diamonds and
    // hearts for a black one.
    const bool red = card->getSuit() % 2 == 0;
    const int a = static_cast<int>(homecells[red ? Club : Diamond].size());
    const int b = static_cast<int>(homecells[red ? Spade : Heart].size());
    // For a red 5 the black foundations must hold at least 3 and 4 cards. Sizes 4 and 3 pass; 3
    // and 3 fail, and so do 5 and 2.
    return std::min(a, b) >= v - 2 && std::max(a, b) >= v - 1;
}

// Picks the destination of a card without a drop position, or -1. A card from the opened pile goes
// home first only if shouldIgotohomecell agrees, then tries the tableau from the left, and goes
// home as a last resort. Other cards prefer home, but only when count is 1.
int GameScene::autoTarget(const CardSprite* card, long count) {
    if (!card) {
        return -1;
    }
    const int home = homecellFor(card->getSuit());
    if (card->getLine() == kOpenedLine) {
        if (shouldIgotohomecell(card)) {
            return home;
        }
        for (int i = kFirstTableauLine; i <= kLastTableauLine; ++i) {
            if (chkCanMoveTo(card, i)) {
                return i;
            }
        }
        return isHomecell(home) && chkCanMoveTo(card, home) ? home : -1;
    }
    if (count == 1 && isHomecell(home) && chkCanMoveTo(card, home)) {
        return home;
    }
    for (int i = kFirstTableauLine; i <= kLastTableauLine; ++i) {
        if (chkCanMoveTo(card, i)) {
            return i;
        }
    }
    return -1;
}

// Picks the pile under a dropped card, or -1. A box reaching below the tableau's top line is
// matched with tableau piles only; one entirely above it is matched with foundations only.
int GameScene::manualTarget(const CardSprite* card) {
    if (!card) {
        return -1;
    }
    // The drop zone: the card's box widened to 1.77 times its width about the same centre.
    engine::Rect box = card->getBoundingBox();
    const float widen = static_cast<float>(box.size.width * 0.77);
    box.size.width += widen;
    box.origin.x -= widen * 0.5f;

    if (box.getMinY() < lineTopPos.y) {
        for (int i = kFirstTableauLine; i <= kLastTableauLine; ++i) {
            // Pile 3 stands at lineTopPos.x, with pile 0 three spacings to its left and pile 6
            // three to its right. If the box covers two piles that accept the card, the left one
            // wins.
            const float x = lineTopPos.x + lineSpacing * static_cast<float>(i - 3);
            if (box.getMinX() < x && x < box.getMaxX() && chkCanMoveTo(card, i)) {
                return i;
            }
        }
        return -1;
    }
    if (movingCards.size() == 1) {
        for (int f = kFirstHomecellLine; f <= kLastHomecellLine; ++f) {
            const float x = getLinePos(f).x;
            if (box.getMinX() < x && x < box.getMaxX() && chkCanMoveTo(card, f)) {
                return f;
            }
        }
    }
    return -1;
}

void GameScene::fixLongline(bool animate) {
    for (CardList& pile : lines) {
        if (pile.size() < 2) {
            continue;
        }
        // The second card is the sample for the whole pile: if it is already where getCardPos
        // wants it, the spacing has not changed and the pile is skipped.
        if (pile[1]->getPosition() == getCardPos(pile[1])) {
            continue;
        }
        for (const auto& card : pile) {
            // Such a card is left to the move or flip already under way.
            if (card->getMoving() || card->getFliping()) {
                continue;
            }
            const engine::Vec2 place = getCardPos(card);
            // An earlier re-spacing still running would otherwise keep pulling the card towards
            // its outdated place.
            card->stopAllActionsByTag(CardSprite::kRespaceTag);
            if (animate) {
                // Tagged so that picking the card up or a new move of it cancels the re-spacing.
                engine::Action* respace = engine::MoveTo::create(kRespaceDuration, place);
                respace->setTag(CardSprite::kRespaceTag);
                card->runAction(respace);
            } else {
                card->setPosition(place);
            }
        }
    }
}
