#pragma once
#include "engine/headless/TestDriver.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Widgets.h"
#include "game/match3/ComboReadout.h"
#include "game/match3/MatchData.h"
#include "game/match3/MatchHost.h"
#include "game/match3/MatchManager.h"
#include "game/match3/MatchPiece.h"
#include "game/match3/MatchScene.h"
#include "game/match3/ParticleSystemHueShifter.h"
#include "tests/game/ShippedContent.h"

#include <gtest/gtest.h>

#include <deque>
#include <utility>
#include <string>
#include <vector>

namespace lk {

// Stands in for the infection game: records what the board tells it and, like it, counts the
// pieces of an action and shows the combo from the sixth.
class FakeMatchHost : public IMatchHost {
  public:
    struct Action {
        bool inProgress;
        int64_t frame;
    };
    struct Shot {
        std::string attackId;
        Vec3 from;
    };
    GameContext* ctx = nullptr;
    ComboReadout* combo = nullptr;
    std::vector<Action> actions;
    std::vector<Shot> attacks;
    int movesMade = 0;
    int matchesThisMove = 0;
    int forceChainAsked = 0;
    std::deque<bool> forceChainAnswers;  // answered in turn, then false

    void RegisterActionInProgress(bool inProgress) override {
        actions.push_back({inProgress, ctx ? ctx->time.frameCount : 0});
        if (!inProgress) {
            matchesThisMove = 0;
            if (combo) combo->FadeOut();
        }
    }
    void RegisterMoveMade() override {
        ++movesMade;
        ++matchesThisMove;
        if (combo && matchesThisMove > 5) combo->Setup(matchesThisMove);
    }
    int MatchesThisMove() const override { return matchesThisMove; }
    bool ShouldForceChain() override {
        ++forceChainAsked;
        if (forceChainAnswers.empty()) return false;
        const bool a = forceChainAnswers.front();
        forceChainAnswers.pop_front();
        return a;
    }
    void Attack(const std::string& attackId, Vec3 from) override { attacks.push_back({attackId, from}); }
    int Ends() const {
        int n = 0;
        for (const Action& a : actions) n += !a.inProgress;
        return n;
    }
};

// The shipped board content with a sixth type, "Odd", that the run-free background never uses.
inline MatchContent TestMatchContent() {
    MatchContent c;
    std::string error;
    EXPECT_TRUE(ReadMatchContent(ShippedContent("match3.json"), c, error)) << error;
    MatchPieceType odd = c.pieceTypes.front();
    odd.name = "Odd";
    odd.attackId = "holy";
    odd.sprite = "gemStar";
    odd.shine = "gemStarShine";
    odd.color = Color::RGB(0xffffff);
    c.pieceTypes.push_back(odd);
    return c;
}

// A board of its own on an empty canvas, with a fake host and fake services.
class MatchFixture : public ::testing::Test {
  protected:
    void SetUp() override { Build(TestMatchContent()); }
    void Build(const MatchContent& content) {
        d.Ctx().log.AddSink(sink);
        d.Ctx().playSound = [this](const std::string& key, float volume) { sounds.push_back({key, volume}); };
        host.ctx = &d.Ctx();
        canvas = d.Ctx().GetScene().CreateNode("Canvas");
        Node* bg = canvas->AddChild("Backdrop");
        bg->position = {540, 960};
        bg->size = {1080, 1920};
        auto* img = bg->AddComponent<Image>();
        img->shape = Shape::Rect;
        img->color = Color::RGB(0x1d3a2c);
        img->gradientBottom = Color::RGB(0x6a5a8a);
        img->raycastTarget = false;
        m = BuildMatchBoard(d.Ctx(), canvas, content, &host);
        host.combo = m->combo;
        m->StartGame();
        d.Step(1);
    }
    // Sets every cell to the run-free, move-free background: type (c + 2r) mod 5.
    void Background() {
        for (int c = 0; c < m->N(); ++c)
            for (int r = 0; r < m->N(); ++r) Set(c, r, (c + 2 * r) % 5);
    }
    void Set(int c, int r, int type) {
        MatchPiece* p = m->At(c, r);
        p->SetType(&m->pieceTypes[type]);
        p->inUse = true;
        p->horizontalMatch = p->verticalMatch = false;
    }
    static constexpr int kOdd = 5;
    void Odd(std::initializer_list<std::pair<int, int>> cells) {
        for (auto [c, r] : cells) Set(c, r, kOdd);
    }
    // Steps until the host hears the action end (at most `frames`); false when it never does.
    bool StepUntilEnds(int ends, int frames = 60 * 20) {
        for (int i = 0; i < frames && host.Ends() < ends; ++i) d.Step(1);
        return host.Ends() >= ends;
    }
    int NotInUse() const {
        int n = 0;
        for (int c = 0; c < m->N(); ++c)
            for (int r = 0; r < m->N(); ++r) n += !m->At(c, r)->inUse;
        return n;
    }

    // How often a sound key played, at the given volume.
    int Played(const std::string& key, float volume) const {
        int n = 0;
        for (const auto& s : sounds) n += s.first == key && s.second == volume;
        return n;
    }

    std::shared_ptr<CapturingSink> sink = std::make_shared<CapturingSink>();
    std::vector<std::pair<std::string, float>> sounds;
    FakeMatchHost host;
    TestDriver d{5};
    Node* canvas = nullptr;
    MatchManager* m = nullptr;
};

}  // namespace lk
