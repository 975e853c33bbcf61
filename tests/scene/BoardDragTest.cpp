/*
 * Presses, drags, releases and taps on the tiles of a running scene, then checks the slots, the
 * carried figure, the highlights, the sounds and the toast that result. Board lays out the merge
 * slots, and gm gives the tests the same slots to read back. Since Board empties every slot first,
 * a gift, a hit or a drag has to come after it. A drag is played in one call, or step by step
 * where the state in mid-drag matters.
 */
#include "engine/ui/Widgets.h"
#include "game/board/BoardHooks.h"
#include "game/board/MonsterAvatar.h"
#include "game/combat/MonsterKnockoutManager.h"
#include "services/notifications/NotificationDisplay.h"
#include "tests/scene/BoardFixture.h"

namespace lk {
namespace {

// The board as the player's finger meets it: press, drag, release.
using BoardDrag = BoardFixture;

TEST_F(BoardDrag, DraggingOneMonsterOntoItsTwinMerges) {
    Board({0, 0});
    // Two level 0 monsters make a level 1, which stays below this mark and so sets no new record.
    gm->highestReached = 5;
    ASSERT_TRUE(d.Drag(&gm->mergeSlots[0]->GetNode(), &gm->mergeSlots[1]->GetNode()));
    // The result stands on the tile dropped on, and the tile the drag began on is left empty.
    EXPECT_EQ(gm->mergeSlots[0]->State(), TileState::Empty);
    EXPECT_EQ(gm->mergeSlots[1]->ItemIndex(), 1);
    bool merged = false;
    for (auto& s : d.Audio().shots) merged |= s.clip == "Merge";
    EXPECT_TRUE(merged);
}

TEST_F(BoardDrag, TheFigureFollowsTheFingerAndGlidesHome) {
    Board({2});
    Node& tile = gm->mergeSlots[0]->GetNode();
    Node* holder = gm->mergeSlots[0]->avatarHolder;
    Vec2 start = tile.WorldPosition();
    d.PressAt(start);
    // The tenth step ends at start plus (50, -700), the same point as finger below; y grows
    // downward, so this is upward.
    for (int i = 1; i <= 10; ++i) d.MoveTo(start + Vec2{5.0f * i, -70.0f * i});
    EXPECT_TRUE(gm->mergeSlots[0]->IsDragging());
    // While dragged, the figure hangs under a shared holder, so it is compared in world space.
    // Once released it is a child of its tile again, and its local position is what has to return
    // to avatarHome.
    EXPECT_EQ(holder->Parent(), gm->dragHolder);
    Vec2 finger = start + Vec2{50, -700};  // up in the sky, over no tile
    EXPECT_NEAR(holder->WorldPosition().x, finger.x, 1);
    EXPECT_NEAR(holder->WorldPosition().y, finger.y + gm->mergeSlots[0]->dragOffset, 1);
    d.ReleaseAt(finger);  // over nothing: the monster stays and glides back
    EXPECT_EQ(holder->Parent(), &tile);
    EXPECT_TRUE(gm->mergeSlots[0]->IsActive());
    d.Advance(1.5f);
    EXPECT_NEAR(holder->position.y, gm->mergeSlots[0]->avatarHome.y, 1);
    EXPECT_NEAR(holder->position.x, gm->mergeSlots[0]->avatarHome.x, 1);
}

TEST_F(BoardDrag, TargetsLightRedForATwinAndBlueOtherwise) {
    Board({1, 1, 3});
    Node& from = gm->mergeSlots[0]->GetNode();
    d.PressAt(from.WorldPosition());
    for (int i = 1; i <= 5; ++i) d.MoveTo(from.WorldPosition() + Vec2{10.0f * i, 0});
    d.MoveTo(gm->mergeSlots[1]->GetNode().WorldPosition());
    Image* hl = gm->mergeSlots[1]->dragHighlight;
    EXPECT_TRUE(hl->GetNode().ActiveSelf());
    EXPECT_EQ(hl->color, MergeSlot::kMergeHighlight);
    d.MoveTo(gm->mergeSlots[2]->GetNode().WorldPosition());
    EXPECT_FALSE(hl->GetNode().ActiveSelf());
    EXPECT_EQ(gm->mergeSlots[2]->dragHighlight->color, MergeSlot::kMoveHighlight);
    d.ReleaseAt(gm->mergeSlots[2]->GetNode().WorldPosition());  // a swap
    EXPECT_EQ(gm->mergeSlots[2]->ItemIndex(), 1);
    // Unequal levels trade places: 1, 1, 3 has become 3, 1, 1.
    EXPECT_EQ(gm->mergeSlots[0]->ItemIndex(), 3);
    EXPECT_FALSE(gm->mergeSlots[2]->dragHighlight->GetNode().ActiveSelf());
}

TEST_F(BoardDrag, DroppingOnAnAttackSlotSendsTheMonsterToFight) {
    Board({4});
    ASSERT_TRUE(d.Drag(&gm->mergeSlots[0]->GetNode(), &gm->attackSlots[1]->GetNode()));
    EXPECT_EQ(gm->attackSlots[1]->ItemIndex(), 4);
    EXPECT_DOUBLE_EQ(gm->attackSlots[1]->damage, GameManager::GetDamageAtLevel(4));
    EXPECT_GE(gm->attackSlots[1]->attackCooldown, 2);
    EXPECT_LE(gm->attackSlots[1]->attackCooldown, 4);
    // The saved text begins with the attack slots: -1 for the empty first one, 4 for the second,
    // then the minus sign of the next empty one.
    EXPECT_EQ(gm->SaveLevelData().substr(0, 6), "-1,4,-");
}

TEST_F(BoardDrag, AKnockedOutMonsterWillNotMoveAndSaysWhy) {
    BoardHooks::Of(d.Ctx()).maxKnockoutTime = [] { return 5.0f; };
    Board({1});
    gm->GetMonster(gm->mergeSlots[0]->AvatarIndex())->Damage(d.Ctx(), 1e9);
    d.DragFromTo(gm->mergeSlots[0]->GetNode().WorldPosition(), gm->mergeSlots[5]->GetNode().WorldPosition());
    EXPECT_TRUE(gm->mergeSlots[0]->IsActive());
    EXPECT_EQ(gm->mergeSlots[5]->State(), TileState::Empty);
    auto* toast = NotificationDisplay::Instance(d.Ctx());
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->displayText->text, "Cannot move unconscious monster! Tap to revive it!");
    // The toast is still almost opaque after 0.6 seconds and has faded by 4.6.
    d.Advance(0.6f);
    EXPECT_GT(toast->Opacity(), 0.9f);
    d.Advance(4);
    EXPECT_LT(toast->Opacity(), 0.05f);
}

TEST_F(BoardDrag, ATapRevivesAFallenMonsterWhenKnockoutsAreOff) {
    MonsterKnockoutManager::Instance(d.Ctx())->SetMaxKnockoutTime(0);
    Board({1});
    MonsterObject* m = gm->GetMonster(gm->mergeSlots[0]->AvatarIndex());
    m->Damage(d.Ctx(), 1e9);
    EXPECT_TRUE(m->Dead());
    d.Click(&gm->mergeSlots[0]->GetNode());
    EXPECT_FALSE(m->Dead());
}

TEST_F(BoardDrag, GiftTilesOpenOnTap) {
    int opened = 0;
    BoardHooks::Of(d.Ctx()).openGiftMenu = [&] { ++opened; };
    Board({});
    gm->mergeSlots[3]->SetupGift();
    EXPECT_TRUE(gm->mergeSlots[3]->giftObject->ActiveSelf());
    d.Click(&gm->mergeSlots[3]->GetNode());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(gm->mergeSlots[3]->State(), TileState::Empty);
    EXPECT_FALSE(gm->mergeSlots[3]->giftObject->ActiveSelf());
}

}  // namespace
}  // namespace lk
