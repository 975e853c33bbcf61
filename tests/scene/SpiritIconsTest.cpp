// The atlas the spirits' small portraits are drawn from: which spirits it holds and where, and
// the glimpse of spirits to find on the spirit screen, which leaves it empty once one is found.
#include "BoardFixture.h"
#include "engine/scene/Node.h"
#include "engine/ui/DrawList.h"
#include "game/spirits/DynamicSpiritIcons.h"
#include "game/spirits/ForestSpiritManager.h"
#include "game/spirits/SpiritAvatar.h"

#include <algorithm>
#include <set>

namespace lk {
namespace {

class SpiritIcons : public BoardFixture {
  protected:
    void SetUp() override {
        BoardFixture::SetUp();
        atlas = DynamicSpiritIcons::Instance(d.Ctx());
        sm = ForestSpiritManager::Instance(d.Ctx());
        ASSERT_NE(atlas, nullptr);
        ASSERT_NE(sm, nullptr);
        ASSERT_GE(sm->TotalSpirits(), 10);
        atlas->OnIconsUpdated.Subscribe([this](const std::vector<SpiritIconCell>& cells) {
            last = cells;
            ++updates;
        });
    }
    int Copies() const {
        int n = 0;
        for (int i = 0; i < sm->TotalSpirits(); ++i) n += atlas->Copy(i) ? 1 : 0;
        return n;
    }
    DynamicSpiritIcons* atlas = nullptr;
    ForestSpiritManager* sm = nullptr;
    std::vector<SpiritIconCell> last;
    int updates = 0;
};

TEST_F(SpiritIcons, RequestedSpiritsFillASquareGridInIndexOrder) {
    struct Case {
        std::vector<int> requested;
        int side;
    };
    const Case cases[] = {
        {{3}, 1}, {{0, 9}, 2}, {{1, 2, 5, 7}, 2}, {{0, 1, 2, 3, 4}, 3}, {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested.size());
        std::vector<int> counts(static_cast<size_t>(sm->TotalSpirits()), 0);
        for (int i : c.requested) counts[static_cast<size_t>(i)] = 2;
        atlas->SetRequests(counts);
        ASSERT_EQ(atlas->GridSide(), c.side);
        EXPECT_FLOAT_EQ(atlas->ViewHalfHeight(), atlas->cellSize * c.side / 2);
        ASSERT_EQ(last.size(), static_cast<size_t>(sm->TotalSpirits()));
        const float s = static_cast<float>(c.side);
        for (int i = 0; i < sm->TotalSpirits(); ++i) {
            const auto at = std::find(c.requested.begin(), c.requested.end(), i);
            const bool wanted = at != c.requested.end();
            EXPECT_EQ(last[static_cast<size_t>(i)].shown, wanted) << i;
            EXPECT_EQ(atlas->Copy(i) != nullptr, wanted) << i;
            if (!wanted) continue;
            const int k = static_cast<int>(at - c.requested.begin());
            const Rect r = last[static_cast<size_t>(i)].rect;
            EXPECT_FLOAT_EQ(r.x, (k % c.side) / s);
            EXPECT_FLOAT_EQ(r.y, (k / c.side) / s);
            EXPECT_FLOAT_EQ(r.w, 1 / s);
            const Vec2 p = atlas->Copy(i)->GetNode().position;
            EXPECT_FLOAT_EQ(p.x,
                            -atlas->cellSize * s / 2 + atlas->cellSize * (k % c.side) + atlas->cellSize / 2);
            EXPECT_FLOAT_EQ(p.y,
                            -atlas->cellSize * s / 2 + atlas->cellSize * (k / c.side) + atlas->cellSize / 2);
        }
        d.Step(1);  // copies no longer asked for go at the end of the frame
        EXPECT_EQ(Copies(), static_cast<int>(c.requested.size()));
    }
}

TEST_F(SpiritIcons, CountsRiseAndFallAndNobodyAskingIsAnEmptyAtlas) {
    atlas->SetRequests({});
    EXPECT_EQ(atlas->GridSide(), 0);
    for (const SpiritIconCell& c : last) EXPECT_FALSE(c.shown);
    atlas->AddRequest(4);
    atlas->AddRequest(4);
    atlas->UpdateRequests({0, 1});
    EXPECT_EQ(atlas->Requests(4), 2);
    EXPECT_EQ(atlas->Requests(1), 1);
    EXPECT_EQ(atlas->GridSide(), 2);
    atlas->RemoveRequest(4);
    EXPECT_TRUE(last[4].shown) << "one picture still shows it";
    atlas->RemoveRequest(4);
    atlas->RemoveRequest(4);  // more removals than requests stay at none
    EXPECT_EQ(atlas->Requests(4), 0);
    EXPECT_FALSE(last[4].shown);
    atlas->UpdateRequests({0, -5});
    EXPECT_EQ(atlas->Requests(1), 0);
    EXPECT_EQ(atlas->GridSide(), 0);
    for (const SpiritIconCell& c : last) EXPECT_FALSE(c.shown);
    // An empty atlas draws nothing, whatever a portrait asks of it.
    DrawList dl;
    atlas->DrawRegion(dl, {0, 0, 1, 1}, Affine{}, {0, 0, 100, 100});
    EXPECT_EQ(dl.TriangleCount(), 0u);
    atlas->RemoveRequest(-1);
    atlas->RemoveRequest(999);
    EXPECT_EQ(d.Ctx().log.ErrorCount(), 0);
}

// A new player's spirit screen shows a glimpse of one spirit of each tier; once the first spirit
// is found the glimpse goes and so do its copies.
TEST_F(SpiritIcons, TheGlimpseOfSpiritsToFindAsksForThemWhileShown) {
    int asked = 0;
    for (int i = 0; i < sm->TotalSpirits(); ++i) asked += atlas->Requests(i);
    EXPECT_EQ(asked, 0) << "nothing is shown while the screen is shut";
    ASSERT_TRUE(d.Click("Canvas/BottomBar/spirits"));
    d.Advance(0.4f);
    std::set<int> tiers;
    for (int i = 0; i < sm->TotalSpirits(); ++i)
        if (atlas->Requests(i) > 0) tiers.insert(static_cast<int>(sm->GetSpirit(i)->tier));
    EXPECT_EQ(tiers.size(), 5u);
    // The portraits really draw their spirits.
    DrawList dl;
    const int before = static_cast<int>(dl.TriangleCount());
    for (auto* p : ObjectFinder::FindAll<SpiritPortrait>(d.Ctx()))
        if (p->GetNode().ActiveInHierarchy()) {
            EXPECT_TRUE(p->Shown());
            p->Draw(dl, p->GetNode().WorldMatrix());
        }
    EXPECT_GT(static_cast<int>(dl.TriangleCount()), before + 100);

    sm->GetSpirit(0)->IncrementCards(1);
    d.Step(2);
    asked = 0;
    for (int i = 0; i < sm->TotalSpirits(); ++i) asked += atlas->Requests(i);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(atlas->GridSide(), 0);
    EXPECT_EQ(Copies(), 0);
    EXPECT_EQ(d.Ctx().log.ErrorCount(), 0);
}

}  // namespace
}  // namespace lk
