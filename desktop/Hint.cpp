// The hint: the solver's next move, shown on the table without moving anything.
#include "desktop/Hint.h"

#include "app/GameLog.h"
#include "engine/actions/Actions.h"
#include "engine/app/Director.h"
#include "engine/base/Log.h"
#include "engine/nodes/Label.h"
#include "game/GameScene.h"
#include "game/TablePosition.h"
#include "solver/Solver.h"

namespace desktop {

namespace {

constexpr float kLiftScale = 1.15f;
// Apart from the card's own action tags (0..3).
constexpr int kLiftActionTag = 40;
constexpr float kLiftTime = 0.1f;
// A hint may take a moment to find, but the window must not freeze for long.
constexpr std::chrono::milliseconds kHintTime{1000};

CardSprite* spriteOf(GameScene& table, int line, solver::Card card) {
    CardList* pile = table.pileForLine(line);
    if (pile == nullptr) {
        return nullptr;
    }
    for (const auto& sprite : *pile) {
        if (solver::makeCard(sprite->getSuit(), sprite->getVal()) == card) {
            return sprite;
        }
    }
    return nullptr;
}

// Scales the card up and back again; its place and pile stay as they are.
void lift(CardSprite* card) {
    if (card == nullptr) {
        return;
    }
    // A card still lifted by the last hint keeps that lift (and its scale to come back to).
    if (card->getActionByTag(kLiftActionTag) != nullptr) {
        return;
    }
    const float scale = card->getScale();
    auto* liftAction = engine::Sequence::create(
        engine::ScaleTo::create(kLiftTime, scale * kLiftScale),
        engine::DelayTime::create(kHintLiftSeconds), engine::ScaleTo::create(kLiftTime, scale));
    liftAction->setTag(kLiftActionTag);
    card->runAction(liftAction);
}

void sayNoLongerWinnable(GameScene& table) {
    if (table.getChildByTag(kHintLabelTag) != nullptr) {
        return;
    }
    auto* label = engine::Label::createWithTTF(kNoLongerWinnableText, "JosefinSans-SemiBold.ttf",
                                               40, engine::Size(), engine::TextHAlignment::CENTER);
    if (label == nullptr) {
        return;
    }
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    label->setTextColor(engine::Color4B(255, 255, 255, 255));
    label->setPosition(visible.width * 0.5f, visible.height * 0.5f);
    label->runAction(engine::Sequence::create(engine::DelayTime::create(1.5f),
                                              engine::FadeOut::create(0.3f),
                                              engine::RemoveSelf::create()));
    table.addChild(label, GameScene::kHudZ, kHintLabelTag);
}

} // namespace

HintResult showHint(GameScene& table) {
    if (table.isClear()) {
        return HintResult::Nothing;
    }
    const solver::Position position = game::tablePosition(table);
    solver::Budget budget;
    budget.maxTime = kHintTime;
    solver::Solver solver(budget);
    const solver::Result result = solver.solve(position);
    if (result.answer == solver::Answer::Unwinnable) {
        sayNoLongerWinnable(table);
        return HintResult::NoLongerWinnable;
    }
    if (result.answer != solver::Answer::Winnable || result.moves.empty()) {
        engine::logPrint(engine::LogPriority::Info, game::kLogTag, "Hint: no move found (%s)",
                         solver::answerText(result.answer));
        return HintResult::Nothing;
    }
    const solver::Move& next = result.moves.front();
    if (next.kind == solver::Move::Kind::Stock) {
        // A tap on the stock: its top card, or the waste's bottom card when it turns over.
        lift(table.getDeck().empty()
                 ? (table.getOpened().empty() ? nullptr : table.getOpened().front().get())
                 : table.getDeck().back().get());
        return HintResult::Shown;
    }
    lift(spriteOf(table, next.from, next.card));
    if (const CardList* target = table.pileForLine(next.to); target && !target->empty()) {
        lift(target->back());
    }
    return HintResult::Shown;
}

} // namespace desktop
