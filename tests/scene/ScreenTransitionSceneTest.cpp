#include "BoardFixture.h"
#include "app/SaveProblem.h"
#include "tests/scene/Shots.h"
#include "engine/scene/Node.h"
#include "engine/ui/InputSystem.h"
#include "engine/ui/Widgets.h"
#include "game/board/NewMonsterScreen.h"
#include "game/economy/BonusManager.h"
#include "game/economy/UpgradeManager.h"
#include "presentation/Palette.h"
#include "presentation/UIManager.h"
#include "presentation/UIParticles.h"
#include "presentation/UIScreen.h"
#include "presentation/UiKit.h"
#include "presentation/transitions/TransitionAnimationCurve.h"
#include "presentation/transitions/TransitionAnimationForwardBackward.h"
#include "presentation/transitions/TransitionCanvasGroupFade.h"

#include <SDL_image.h>

#include <cmath>

namespace lk {
namespace {

class ScreenTransitions : public BoardFixture {
  protected:
    UIManager* Manager() { return UIManager::Instance(d.Ctx()); }
    Node* Screens() { return d.Find("Canvas/Screens"); }
    UIScreen* ScreenNamed(const std::string& name) {
        Node* n = Screens()->FindChild(name);
        return n ? n->GetComponent<UIScreen>() : nullptr;
    }
    // The topmost thing a press at this canvas point would land on.
    Node* TopHit(Vec2 p) {
        auto hits = Raycast(d.Ctx(), p);
        return hits.empty() ? nullptr : hits[0].node;
    }
    static bool Under(const Node* n, const Node* root) {
        for (; n; n = n->Parent())
            if (n == root) return true;
        return false;
    }
    // Whatever the dimmed backdrop sits behind must be on screen: a card, or the celebration.
    std::string ShownScreens() {
        std::string shown;
        for (auto& ch : Screens()->Children()) {
            Node* n = ch.get();
            if (n->name == "Backdrop" || n->name == "BackParticles") continue;
            if (n->name == "NewMonster")
                n = n->FindChild("Screen");
            else if (!n->GetComponent<UIScreen>())
                continue;
            if (n && n->ActiveInHierarchy() && EffectiveAlpha(*n) > 0.9f) shown += n->name + " ";
        }
        return shown;
    }
    Vec2 BoardPoint() { return gm->mergeSlots[5]->GetNode().WorldPosition(); }
};

// Every card screen of the game takes the transition screens.json gives its name, or the default:
// each comes fully in and goes fully out, and what it moved is back at rest.
TEST_F(ScreenTransitions, EveryScreenComesFullyInAndGoesFullyOut) {
    struct Kind {
        const char* screen;
        const char* type;
    };
    // A few named ones of each kind, and screens the file leaves to the default.
    for (const Kind& k :
         {Kind{"Options", "TransitionCanvasGroupFade"}, Kind{"Achievements", "TransitionAnimationCurve"},
          Kind{"Revive", "TransitionAnimationForwardBackward"}, Kind{"Boost", "TransitionAnimationCurve"},
          Kind{"SpiritPopup", "TransitionAnimationCurve"}}) {
        UIScreen* s = ScreenNamed(k.screen);
        ASSERT_NE(s, nullptr) << k.screen;
        ASSERT_NE(s->Transition(), nullptr) << k.screen;
        EXPECT_EQ(s->Transition()->TypeName(), k.type) << k.screen;
    }
    // Opening puts a screen last among its siblings: take the list first.
    std::vector<Node*> all;
    for (auto& ch : Screens()->Children())
        if (ch->GetComponent<UIScreen>()) all.push_back(ch.get());
    EXPECT_GE(all.size(), 19u);
    for (Node* ch : all) {
        UIScreen* s = ch->GetComponent<UIScreen>();
        Node* card = ch->FindChild("Card");
        ASSERT_NE(card, nullptr) << ch->name;
        s->Open();
        ASSERT_TRUE(s->IsOpen()) << ch->name;
        EXPECT_TRUE(s->Transitioning()) << ch->name;
        d.Advance(0.6f);
        ASSERT_TRUE(s->IsOpen()) << ch->name;
        EXPECT_FALSE(s->Transitioning()) << ch->name;
        EXPECT_NEAR(EffectiveAlpha(*card), 1, 1e-4) << ch->name;
        EXPECT_NEAR(card->scale.x, 1, 1e-4) << ch->name;
        EXPECT_NEAR(card->rotation, 0, 1e-4) << ch->name;
        if (auto* curve = dynamic_cast<TransitionAnimationCurve*>(s->Transition())) {
            EXPECT_FLOAT_EQ(curve->currentCurveTime, curve->EndTime()) << ch->name;
        }
        s->Close();
        EXPECT_TRUE(ch->ActiveSelf()) << ch->name << " vanished before its way out played";
        d.Advance(0.6f);
        EXPECT_FALSE(ch->ActiveSelf()) << ch->name;
        EXPECT_TRUE(Manager()->IsScreenClear()) << ch->name;
    }
    EXPECT_EQ(sink->Count(LogLevel::Error), 0u);
}

// Every screen screens.json names is one the game builds: a misspelt name would leave that
// screen on the default without a word.
TEST_F(ScreenTransitions, EveryNamedScreenExists) {
    const ScreenTransitionContent& c = UIManager::Shared(d.Ctx()).screenTransitions;
    ASSERT_FALSE(c.screens.empty());
    ShowSaveProblem(d.Ctx(), "/nowhere", "a test");  // the one screen made only when it is needed
    for (const auto& [name, look] : c.screens) EXPECT_NE(ScreenNamed(name), nullptr) << name;
}

// Screens other work adds later are plain cards the file does not name: they get the default.
TEST_F(ScreenTransitions, AScreenTheFileDoesNotNameTakesTheDefault) {
    ui::CardScreen later = ui::Card(Screens(), "SomeLaterScreen", "Later", {700, 700});
    auto* curve = dynamic_cast<TransitionAnimationCurve*>(later.screen->Transition());
    ASSERT_NE(curve, nullptr);
    const ScreenTransitionLook& fallback = UIManager::Shared(d.Ctx()).screenTransitions.fallback;
    EXPECT_FLOAT_EQ(curve->transitionSpeed, fallback.speed);
    later.screen->Open();
    d.Step(3);
    const float early = later.card->scale.x;
    EXPECT_LT(early, 1);
    d.Advance(0.5f);
    EXPECT_FLOAT_EQ(later.card->scale.x, 1);
}

// Through real presses: the Goals card takes presses from its first frame, keeps the board from
// them until it is fully out, and the board has them back from then on.
TEST_F(ScreenTransitions, InputIsBlockedFromTheOpeningUntilTheScreenIsFullyOut) {
    Node* goals = Screens()->FindChild("Achievements");
    UIScreen* screen = goals->GetComponent<UIScreen>();
    ASSERT_TRUE(d.Click("Canvas/BottomBar/achievements"));
    ASSERT_TRUE(screen->IsOpen());
    ASSERT_TRUE(screen->Transitioning());
    // Still coming in: a press beside the card lands on the screen, not the board ...
    EXPECT_TRUE(Under(TopHit(BoardPoint()), goals));
    // ... and its close button already works: the card turns back from where it was.
    ASSERT_TRUE(d.Click("Canvas/Screens/Achievements/Card/Close"));
    EXPECT_FALSE(screen->IsOpen());
    EXPECT_TRUE(Manager()->IsScreenClear());
    d.Step(4);
    EXPECT_FALSE(goals->ActiveSelf());
    EXPECT_FALSE(Under(TopHit(BoardPoint()), goals));
    // The dimming behind fades on, but keeps no press from the board once no screen is up.
    EXPECT_GT(Manager()->panelBacking->color.a, 0);
    EXPECT_EQ(TopHit(BoardPoint()) ? TopHit(BoardPoint())->name : "", "MergeSlot5");

    // Fully in, then out: the board stays covered until the card has gone.
    ASSERT_TRUE(d.Click("Canvas/BottomBar/achievements"));
    d.Advance(0.5f);
    ASSERT_TRUE(d.Click("Canvas/Screens/Achievements/Card/Close"));
    int blockedFrames = 0;
    while (goals->ActiveSelf() && blockedFrames < 120) {
        EXPECT_TRUE(Under(TopHit(BoardPoint()), goals));
        d.Step(1);
        ++blockedFrames;
    }
    EXPECT_NEAR(blockedFrames, 15 - 1, 1);  // 0.25 s at curve speed 4, less the release's frame
    EXPECT_FALSE(Under(TopHit(BoardPoint()), goals));
    // A press on a bottom button at once opens the next screen.
    ASSERT_TRUE(d.Click("Canvas/BottomBar/upgrades"));
    EXPECT_TRUE(ScreenNamed("Upgrades")->IsOpen());
}

// A fade (the options card) blocks while it holds the group interactable: from the start of the
// fade in until the fade out arrives, a third of a second later.
TEST_F(ScreenTransitions, TheOptionsFadeBlocksWhileItsGroupIsInteractable) {
    Node* options = Screens()->FindChild("Options");
    auto* fade = dynamic_cast<TransitionCanvasGroupFade*>(options->GetComponent<UIScreen>()->Transition());
    ASSERT_NE(fade, nullptr);
    EXPECT_FALSE(fade->canvasGroup->interactable);
    ASSERT_TRUE(d.Click("Canvas/TopBar/OptionsButton"));
    EXPECT_TRUE(fade->canvasGroup->interactable);
    EXPECT_TRUE(fade->canvasGroup->blocksRaycasts);
    d.Advance(0.5f);
    d.Back();
    int frames = 0;
    while (fade->canvasGroup->interactable && frames < 60) {
        EXPECT_TRUE(Under(TopHit(BoardPoint()), options));
        d.Step(1);
        ++frames;
    }
    EXPECT_NEAR(frames, 20, 1);  // 1 / 3 s of 60 frames
    EXPECT_FALSE(options->ActiveSelf());
    EXPECT_FALSE(Under(TopHit(BoardPoint()), options));
}

// Reopened while it was still going out, a screen comes back in and stays.
TEST_F(ScreenTransitions, ReopenedWhileGoingOutItStaysUp) {
    for (const char* name : {"Achievements", "Options", "Revive"}) {
        UIScreen* s = ScreenNamed(name);
        s->Open();
        d.Advance(0.5f);
        s->Close();
        d.Step(3);
        s->Open();
        d.Advance(1);
        EXPECT_TRUE(s->GetNode().ActiveSelf()) << name;
        EXPECT_NEAR(EffectiveAlpha(*s->GetNode().FindChild("Card")), 1, 1e-4) << name;
        s->CloseInstant();
        EXPECT_FALSE(s->GetNode().ActiveSelf()) << name;
        EXPECT_TRUE(Manager()->IsScreenClear()) << name;
    }
}

// The fault a player met: with the bonuses running, the auto-merger found two new monsters one
// after the other. The second waited while the first was celebrated; pressing Awesome showed the
// waiting one and hid it again at once, leaving its entry on the stack: the dimmed backdrop with
// nothing on it, swallowing the next press on Goals.
TEST_F(ScreenTransitions, TheSecondNewMonsterOfARunningBonusShowsAndGoalsOpensAfterIt) {
    gm->highestReached = 4;
    gm->SetSpawnPaused(true);
    Board({4, 4, 5});
    ASSERT_TRUE(d.Click("Canvas/BottomBar/bonuses"));
    d.Advance(0.5f);
    ASSERT_TRUE(d.Click("Canvas/Screens/Bonuses/Card/Body/DoubleIncome/FreeDouble"));
    ASSERT_TRUE(d.Click("Canvas/Screens/Bonuses/Card/Body/AutoMerge/FreeAutoMerge"));
    ASSERT_TRUE(d.Click("Canvas/Screens/Bonuses/Card/Body/Done"));
    Node* celebration = d.Find("Canvas/Screens/NewMonster/Screen");
    auto* monsters = d.Find("Canvas/Screens/NewMonster")->GetComponent<NewMonsterScreen>();
    // The first pass merges the 4s into a 5: a new monster. The next merges two 5s while it shows.
    for (int i = 0; i < 600 && !(celebration->ActiveSelf() && monsters->backlog); ++i) d.Step(1);
    ASSERT_TRUE(celebration->ActiveSelf());
    ASSERT_TRUE(monsters->backlog.has_value()) << "the second new monster never waited";
    ASSERT_TRUE(d.Click("Canvas/Screens/NewMonster/Screen/Awesome"));
    d.Advance(0.5f);
    // The waiting one is celebrated, and it is what the backdrop dims the board for.
    EXPECT_TRUE(celebration->ActiveSelf());
    EXPECT_EQ(celebration->FindDeep("Number")->GetComponent<Text>()->text, "7");
    EXPECT_EQ(Manager()->StackSize(), 1u);
    EXPECT_NE(ShownScreens(), "");
    ASSERT_TRUE(d.Click("Canvas/Screens/NewMonster/Screen/Awesome"));
    d.Advance(0.5f);
    EXPECT_FALSE(celebration->ActiveSelf());
    EXPECT_TRUE(Manager()->IsScreenClear());
    EXPECT_FLOAT_EQ(Manager()->panelBacking->color.a, 0);
    // Goals opens with its card.
    gm->SetSpawnPaused(true);
    ASSERT_TRUE(d.Click("Canvas/BottomBar/achievements"));
    d.Advance(0.5f);
    UIScreen* goals = ScreenNamed("Achievements");
    ASSERT_TRUE(goals->IsOpen());
    EXPECT_NEAR(EffectiveAlpha(*goals->GetNode().FindChild("Card")), 1, 1e-4);
    EXPECT_EQ(ShownScreens(), "Achievements ");
}

// Half way in, the Goals card is part risen and part faded over the dimmed board.
TEST_F(ScreenTransitions, ShotOfACardHalfWayIn) {
    ASSERT_TRUE(d.Click("Canvas/BottomBar/achievements"));
    Node* card = d.Find("Canvas/Screens/Achievements/Card");
    d.Step(2);  // with the press's two frames, a sixth of the way... now about half the curve's value
    const float alpha = EffectiveAlpha(*card);
    EXPECT_GT(alpha, 0.2f);
    EXPECT_LT(alpha, 0.95f);
    EXPECT_GT(card->position.y, 40);
    const std::string path = SceneShot(d.Ctx(), "transition-halfway");
    SDL_Surface* shot = IMG_Load(path.c_str());
    ASSERT_NE(shot, nullptr);
    SDL_FreeSurface(shot);
}

// Soft motes glow round the open card, drawn above the backdrop and under the card; they go
// when the screen does.
TEST_F(ScreenTransitions, ParticlesShowBehindTheOpenCard) {
    UIParticles* particles = Manager()->backParticles;
    ASSERT_NE(particles, nullptr);
    ASSERT_EQ(particles->particles.size(), 1u);
    Node* motes = particles->particles[0].particles;
    EXPECT_FALSE(motes->ActiveSelf());
    ASSERT_TRUE(d.Click("Canvas/BottomBar/achievements"));
    d.Advance(0.5f);
    Node* goals = Screens()->FindChild("Achievements");
    EXPECT_TRUE(particles->Showing());
    EXPECT_TRUE(motes->ActiveInHierarchy());
    EXPECT_EQ(particles->Following(), goals);
    // Just under the card's screen, over the backdrop.
    EXPECT_EQ(particles->GetNode().SiblingIndex() + 1, goals->SiblingIndex());
    EXPECT_GT(particles->GetNode().SiblingIndex(), Manager()->panelBacking->GetNode().SiblingIndex());
    // Placed on the screen's centre, spread about its card.
    EXPECT_NEAR(motes->WorldPosition().x, 540, 0.01);
    EXPECT_NEAR(motes->WorldPosition().y, 960, 0.01);
    EXPECT_NEAR(particles->particles[0].effectPosition.x, 0, 1e-4);
    EXPECT_NEAR(particles->particles[0].effectPosition.y, 0, 1e-4);
    EXPECT_FLOAT_EQ(particles->particles[0].particleSystem->area.x, 980);
    EXPECT_GT(particles->particles[0].particleSystem->Count(), 10u);
    SceneShot(d.Ctx(), "particles-behind-goals");
    // A second screen on top takes them; closing it gives them back to the first.
    ASSERT_TRUE(d.Click("Canvas/Screens/Achievements/Card/Close"));
    d.Advance(0.5f);
    EXPECT_FALSE(particles->Showing());
    EXPECT_FALSE(motes->ActiveSelf());
    ScreenNamed("Upgrades")->Open();
    ScreenNamed("Options")->Open();
    d.Step(2);
    EXPECT_EQ(particles->Following(), Screens()->FindChild("Options"));
    // Spread about the options card, which is narrower than the goals card.
    const Node* optionsCard = Screens()->FindChild("Options")->FindChild("Card");
    ASSERT_NE(optionsCard, nullptr);
    EXPECT_FLOAT_EQ(particles->particles[0].particleSystem->area.x,
                    optionsCard->size.x * optionsCard->scale.x);
    EXPECT_LT(particles->particles[0].particleSystem->area.x, 980);
    d.Advance(0.5f);
    SceneShot(d.Ctx(), "particles-behind-options");
    d.Back();
    d.Step(2);
    EXPECT_EQ(particles->Following(), Screens()->FindChild("Upgrades"));
    EXPECT_EQ(particles->GetNode().SiblingIndex() + 1, Screens()->FindChild("Upgrades")->SiblingIndex());
    // The celebration of a new monster brings its own rays: no motes behind it.
    d.Back();
    Board({0, 0});
    gm->Merge(gm->mergeSlots[0], gm->mergeSlots[1], false, false);
    d.Step(2);
    EXPECT_FALSE(Manager()->IsScreenClear());
    EXPECT_FALSE(particles->Showing());
}

// A new window shape re-places the motes within one frame; the canvas keeps them on the card.
TEST_F(ScreenTransitions, ParticlesArePlacedAgainWithinAFrameOfAResize) {
    UIParticles* particles = Manager()->backParticles;
    ScreenNamed("Upgrades")->Open();
    d.Step(2);
    ScreenInfo& s = d.Ctx().screen;
    struct Window {
        int w, h;
    };
    for (const Window& w : {Window{1600, 900}, Window{1080, 1920}, Window{700, 1600}}) {
        s.windowWidth = w.w;
        s.windowHeight = w.h;
        s.scale = std::min(w.w / s.canvasWidth, w.h / s.canvasHeight);
        s.offsetX = (w.w - s.canvasWidth * s.scale) / 2;
        s.offsetY = (w.h - s.canvasHeight * s.scale) / 2;
        const int before = particles->placements;
        d.Step(1);
        EXPECT_EQ(particles->placements, before + 1) << w.w << "x" << w.h;
        EXPECT_FLOAT_EQ(particles->screenSize.x, static_cast<float>(w.w));
        EXPECT_FLOAT_EQ(particles->aspectRatio, static_cast<float>(w.w) / w.h);
        // The screen's centre is the window's centre whatever its shape.
        EXPECT_NEAR(particles->particles[0].effectPosition.x, 0, 1e-4);
        const Vec2 at = particles->particles[0].particles->WorldPosition();
        EXPECT_NEAR(at.x, 540, 0.05) << w.w << "x" << w.h;
        EXPECT_NEAR(at.y, 960, 0.05) << w.w << "x" << w.h;
    }
    EXPECT_TRUE(sink->Contains("Interface particles at"));
    // Back from the background, the window may have changed shape while away: placed again.
    const int before = particles->placements;
    d.Background();
    d.Foreground();
    d.Step(1);
    EXPECT_EQ(particles->placements, before + 1);
}

}  // namespace
}  // namespace lk
