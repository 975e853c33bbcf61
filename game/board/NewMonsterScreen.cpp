/*
 * Shows a full-screen card for each monster level that gets unlocked and builds the nodes of that
 * card. An unlock opens the card at once if no other screen is up; otherwise it goes to the
 * backlog, which is looked at again when the UI manager reports its stack cleared and when the
 * card closes. Opening puts the card on the UI stack with CloseScreen as its close action, and
 * closing takes it off again, which can open the waiting monster within the same call.
 */
#include "game/board/NewMonsterScreen.h"

#include "engine/anim/Animator.h"
#include "engine/anim/Particles.h"
#include "engine/run/Routine.h"
#include "engine/scene/GameContext.h"
#include "engine/ui/Widgets.h"
#include "game/board/GameManager.h"
#include "game/board/MonsterAvatar.h"
#include "presentation/Palette.h"
#include "game/tutorial/BasicTutorialManager.h"
#include "presentation/UIManager.h"
#include "presentation/UiKit.h"

#include <cmath>

namespace lk {

namespace {
constexpr float kMergeVolume = 0.75f;

// Slowly turning rays of light behind the new monster.
class SunRays : public Component, public IDrawable {
  public:
    float radius = 520;
    int rays = 14;
    Color color = Color::RGB(0xfff1a8, 0.22f);
    void Draw(DrawList& dl, const Affine& world) override {
        // The angle is in degrees and grows by 12 per unit of unscaled time, taken from the clock
        // and not summed up per frame, so there is no state to reset when the card opens.
        float t = static_cast<float>(Ctx().time.unscaledTime) * 12.0f;
        for (int i = 0; i < rays; ++i) {
            // Each ray fills 45 % of its share of the circle. With 14 rays a share is about 25.7
            // degrees: 11.6 of light, then a gap of 14.1.
            float a0 = t + i * 360.0f / rays, a1 = a0 + 360.0f / rays * 0.45f;
            dl.AddPie(world, {0, 0}, {radius, radius}, a0, a1, color);
        }
        // Drawn after the rays, so the glow covers the point where they all meet. It fades to
        // nothing at 0.55 of their length, 286 for a radius of 520.
        dl.AddEllipse(world, {0, 0}, {radius * 0.55f, radius * 0.55f}, Color::RGB(0xfff6d0, 0.5f),
                      Color::RGB(0xfff6d0, 0));
    }
};
}  // namespace

Event<int>& NewMonsterScreen::OnNewMonsterScreenClose(GameContext& ctx) {
    return ctx.Statics<NewMonsterShared>().OnNewMonsterScreenClose;
}

void NewMonsterScreen::OnEnable() {
    subs.Add(GameManager::Shared(Ctx()).OnUnlockMonster,
             [this](int level, const Monster& m) { NewMonster(level, m); });
    subs.Add(UIManager::Shared(Ctx()).OnUICleared, [this] { CheckBacklog(); });
}

bool NewMonsterScreen::IsShowing() const {
    return screenRoot && screenRoot->ActiveSelf();
}

// Without a UI manager nothing can be in the way, so the card opens at once.
void NewMonsterScreen::NewMonster(int index, const Monster& monster) {
    auto* ui = UIManager::Instance(Ctx());
    if (!ui || ui->IsScreenClear()) {
        OpenScreen(index, monster);
        return;
    }
    backlog = MonsterData{index, monster};  // only the newest waits
    // The celebration and its sound come later: the merge is heard now.
    Ctx().PlaySound("Merge", kMergeVolume);
}

void NewMonsterScreen::CheckBacklog() {
    auto* ui = UIManager::Instance(Ctx());
    if ((ui && !ui->IsScreenClear()) || !backlog) return;
    // Copied out before the reset, which destroys the stored value. Emptying the backlog before
    // opening also keeps a nested call from showing the same monster twice.
    MonsterData next = *backlog;
    backlog.reset();
    OpenScreen(next.monsterIndex, next.monsterTemplate);
}

void NewMonsterScreen::OpenScreen(int index, const Monster& monster) {
    currentIndex = index;
    Ctx().PlaySound("Unlock", 0.875f);
    if (screenRoot) screenRoot->SetActive(true);
    if (monsterName) monsterName->text = monster.name;
    if (monsterDescription) monsterDescription->text = monster.description;
    // Levels count from 0 here and the badge counts from 1, so index 4 shows "5".
    if (numberText) numberText->text = std::to_string(index + 1);
    // The avatar of the card before may still be there, since a waiting monster can take over
    // without the closing steps at the end of CloseScreen.
    if (currentAvatar) currentAvatar->GetNode().Destroy();
    currentAvatar = holder ? MonsterAvatar::Create(Ctx(), holder, monster.avatar, 1.0f) : nullptr;
    if (burst) burst->Play();
    StartRoutine(AttackOnce());
    if (animator) animator->Play("NewMonster");
    if (auto* ui = UIManager::Instance(Ctx()))
        ui->AddToStack(std::make_unique<UIGenericWrapper>([this] { CloseScreen(); }, indexID.Index(Ctx())));
}

Routine NewMonsterScreen::AttackOnce() {
    // The avatar is looked up after the wait: if the card closed in between, currentAvatar is null
    // and the attack is skipped.
    co_await NextFrame();
    if (currentAvatar) currentAvatar->Attack([] {});
}

void NewMonsterScreen::CloseScreen() {
    Ctx().PlaySound("Click", 0.5f);
    // Clearing the stack shows the monster that waited at once (the manager raises OnUICleared
    // inside the removal); the screen then shows that one and must stay up.
    const bool waited = backlog.has_value();
    // With a monster waiting and no other screen up, this call runs CheckBacklog and OpenScreen
    // before it returns. That is why the backlog's state is noted beforehand.
    if (auto* ui = UIManager::Instance(Ctx())) ui->RemoveFromStack(indexID.Index(Ctx()));
    if (waited && !backlog) return;
    if (backlog) {
        // Covers a removal that did not open the waiting monster, for instance because there is no
        // UI manager. An empty backlog afterwards means the card now shows the next one.
        CheckBacklog();
        if (!backlog) return;
        // Another screen is still up: this one goes, and the waiting one shows once that closes.
    }
    // A second close of a hidden card stops here, so the tutorial step and the event below are not
    // repeated.
    if (!IsShowing()) return;
    if (screenRoot) screenRoot->SetActive(false);
    if (currentAvatar) currentAvatar->GetNode().Destroy();
    currentAvatar = nullptr;
    BasicTutorialManager::CompleteStage(Ctx(), 1);
    // When one monster follows another directly, the returns above skip this, so the event comes
    // once the card really goes and carries the last index opened.
    OnNewMonsterScreenClose(Ctx()).Raise(currentIndex);
}

NewMonsterScreen* BuildNewMonsterScreen(GameContext& ctx, Node* screens) {
    (void)ctx;
    // The controller stays awake to hear unlocks; its "Screen" child is what shows.
    Node* controller = screens->AddChild("NewMonster");
    Node* root = controller->AddChild("Screen");
    // The centre of a 1080 by 1920 canvas. Children are placed from there, with negative y
    // upwards.
    root->position = {540, 960};
    root->size = {1080, 1920};
    auto* dim = root->AddComponent<Image>();
    dim->shape = Shape::Rect;
    dim->color = palette::Night.WithAlpha(0.82f);
    auto* group = root->AddComponent<Group>();

    Node* rays = root->AddChild("Rays");
    // The holder's origin is at y 40, so the rays, like the burst below, are centred 220 above it.
    rays->position = {0, -180};
    rays->AddComponent<SunRays>();

    ui::Label(root, "Title", {0, -720}, {1000, 120}, "NEW MONSTER!", 96, palette::Gold);
    // The monster's number on a gold disc under the title.
    Image* disc =
        ui::Panel(root, "NumberBadge", {0, -590}, {120, 120}, palette::Gold, palette::GoldDark, 60, 6);
    disc->shape = Shape::Circle;
    disc->outlineColor = palette::Outline;
    disc->raycastTarget = false;
    Text* number = ui::Label(&disc->GetNode(), "Number", {0, -2}, {110, 90}, "1", 60, palette::Ink);
    number->outlineWidth = 0;
    number->wrap = false;
    Node* holder = root->AddChild("Holder");
    holder->position = {0, 40};
    holder->scale = {2.6f, 2.6f};
    Node* burstNode = root->AddChild("Burst");
    burstNode->position = {0, -180};
    auto* burst = burstNode->AddComponent<ParticleBurst>();
    burst->burstCount = 60;
    burst->speedMax = 900;
    burst->sizeMax = 28;
    burst->lifetime = 1.3f;
    burst->gravity = 400;

    Image* plate =
        ui::Panel(root, "Plate", {0, 330}, {900, 380}, palette::Parchment, palette::ParchmentDark, 40, 14);
    plate->outlineWidth = 8;
    Text* name = ui::Label(&plate->GetNode(), "Name", {0, -110}, {820, 100}, "", 72, palette::Gold);
    name->outlineColor = palette::Outline;
    name->outlineWidth = 5;
    Text* desc =
        ui::Label(&plate->GetNode(), "Description", {0, 40}, {800, 170}, "", 42, palette::Ink, false);
    desc->outlineWidth = 0;
    desc->wrap = true;

    // Made before the button, whose click handler captures this pointer.
    auto* screen = controller->AddComponent<NewMonsterScreen>();
    ui::PillButton(root, "Awesome", {0, 640}, {460, 140}, "Awesome!", palette::Green, [screen] {
        screen->CloseScreen();
    })->clickSound.clear();  // the close plays its own click

    // The card pops in with a little overshoot and the title breathes.
    auto* anim = root->AddComponent<Animator>();
    Node* title = root->FindChild("Title");
    Animator::State pop{"NewMonster",
                        0.45f,
                        false,
                        true,
                        [group, plate, title](float t) {
                            // Fully opaque at t = 1/3, while the scale is still moving.
                            group->alpha = std::min(1.0f, t * 3);
                            // OutBack runs from 0 to 1 and passes 1 on the way, so the scale
                            // starts at 0.6, overshoots and settles at exactly 1.
                            float s = 0.6f + 0.4f * Evaluate(Ease::OutBack, t);
                            plate->GetNode().scale = {s, s};
                            title->scale = {s, s};
                        },
                        "Shown"};
    Animator::State shown{"Shown",
                          2.0f,
                          true,
                          true,
                          [title](float t) {
                              // One whole sine wave as t goes from 0 to 1, between 0.96 and 1.04.
                              // Both ends are at 1, so the loop has no jump and joins the end of
                              // the pop smoothly.
                              float s = 1.0f + 0.04f * std::sin(t * 6.2831853f);
                              title->scale = {s, s};
                          },
                          ""};
    anim->AddState(pop);
    anim->AddState(shown);
    anim->SetDefaultState("Shown");

    screen->screenRoot = root;
    screen->burst = burst;
    screen->animator = anim;
    screen->holder = holder;
    screen->monsterName = name;
    screen->monsterDescription = desc;
    screen->numberText = number;
    // Hidden last, once everything is wired. IsShowing reads this same flag, so the card counts as
    // closed until OpenScreen turns the node on.
    root->SetActive(false);
    return screen;
}

}  // namespace lk
