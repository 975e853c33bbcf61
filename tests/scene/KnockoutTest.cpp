/*
 * Tests what a knocked-out monster goes through: its gem cost by level, the durations read from
 * knockout.json, the countdown over it and the reviver that wakes the fallen one after another.
 * The first three tests are plain calls without a scene. The others share the Knockouts fixture,
 * which stops the spawner and fetches both managers; they set the knockout time before anyone
 * falls, since changing it acts on those already down. They then play game time forward and
 * compare the monster, the manager's lists and the dials left in the scene.
 */
#include "engine/ui/Widgets.h"
#include "game/board/MonsterAvatar.h"
#include "game/combat/AutoReviver.h"
#include "game/combat/KnockoutScene.h"
#include "game/combat/KnockoutTimer.h"
#include "game/combat/MonsterKnockoutManager.h"
#include "presentation/DynamicValueManager.h"
#include "tests/scene/BoardFixture.h"

#include <cmath>
#include <filesystem>
#include <fstream>

namespace lk {
namespace {

// The table fits 5 * (level / 5 + 1) with whole-number division: level 29 gives 29 / 5 = 5, so 5 *
// 6 = 30 gems, and level 30 is the first to cost 35.
TEST(KnockoutCost, FiveGemsMoreForEveryFiveLevels) {
    const std::pair<int, int> cases[] = {{0, 5},  {4, 5},   {5, 10},  {7, 10},
                                         {9, 10}, {10, 15}, {29, 30}, {30, 35}};
    for (auto [level, gems] : cases)
        EXPECT_EQ(MonsterKnockoutManager::GetGemCostForLevel(level), gems) << "level " << level;
}

TEST(KnockoutContentFile, ReadsBothDurations) {
    KnockoutContent c;
    std::string error;
    ASSERT_TRUE(
        ReadKnockoutContent(nlohmann::json::parse(R"({"maxKnockoutTime": 42.5, "reviveTime": 8})"), c, error))
        << error;
    EXPECT_FLOAT_EQ(c.maxKnockoutTime, 42.5f);
    EXPECT_FLOAT_EQ(c.reviveTime, 8);
    // The content still holds 42.5 and 8 from the text above, so the 30 and 0 expected next cannot
    // be leftovers of the first read.
    ASSERT_TRUE(LoadKnockoutContent(LAIRKEEP_CONTENT_DIR, c, error)) << error;
    EXPECT_FLOAT_EQ(c.maxKnockoutTime, 30);  // the shipped game: knockouts on, no automatic reviver
    EXPECT_FLOAT_EQ(c.reviveTime, 0);
}

TEST(KnockoutContentFile, ABadFileNamesItselfAndTheField) {
    struct Case {
        const char* text;
        const char* error;
    };
    // One case for each kind of fault: a field left out, a wrong type, a negative time, a wrong
    // top-level value and broken JSON. The broken text is 23 characters long, so 1:24 points just
    // past its end, where the parser ran out of input.
    const Case cases[] = {
        {R"({"reviveTime": 0})", "knockout.json: maxKnockoutTime: missing"},
        {R"({"maxKnockoutTime": "30", "reviveTime": 0})",
         "knockout.json: maxKnockoutTime: expected a number"},
        {R"({"maxKnockoutTime": 30, "reviveTime": -1})",
         "knockout.json: reviveTime: expected seconds, 0 or more"},
        {R"([30, 0])", "knockout.json: expected an object"},
        {R"({"maxKnockoutTime": 30,)", "knockout.json:1:24: not valid JSON"},
    };
    const auto dir = std::filesystem::temp_directory_path() / "lairkeep-knockout-content";
    std::filesystem::create_directories(dir);
    for (const Case& c : cases) {
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the load. Truncating drops what the previous case wrote.
        std::ofstream(dir / "knockout.json", std::ios::trunc) << c.text;
        KnockoutContent out;
        // A value found in none of the cases, so that a load which fails halfway but still writes
        // its result shows up below.
        out.maxKnockoutTime = 7;
        std::string error;
        EXPECT_FALSE(LoadKnockoutContent(dir.string(), out, error)) << c.text;
        // Searches for the message inside the error instead of comparing the whole, which leaves
        // room for text around it such as a directory.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " -> " << error;
        EXPECT_FLOAT_EQ(out.maxKnockoutTime, 7) << "a bad file leaves what was there";
    }
    // With the directory gone, the last load meets a file that does not exist, as opposed to one
    // with bad content.
    std::filesystem::remove_all(dir);
    std::string error;
    KnockoutContent out;
    EXPECT_FALSE(LoadKnockoutContent(dir.string(), out, error));
    EXPECT_NE(error.find("knockout.json: cannot be read"), std::string::npos) << error;
}

// The shipped game with the spawner stopped, so that only the test puts monsters on the board
// and board entries are reused predictably.
class Knockouts : public BoardFixture {
  protected:
    // The base goes first because the lookups and gm below rely on the game it brings up. A failed
    // ASSERT here makes gtest skip the test body, so the tests use both managers without checking
    // them again.
    void SetUp() override {
        BoardFixture::SetUp();
        knockouts = MonsterKnockoutManager::Instance(d.Ctx());
        reviver = AutoReviver::Instance(d.Ctx());
        ASSERT_NE(knockouts, nullptr);
        ASSERT_NE(reviver, nullptr);
        gm->spawnPaused = true;
    }
    // Goes through the slot's current avatar index. Entries are reused, so ask again after a slot
    // has been emptied or refilled instead of keeping the old pointer.
    MonsterObject* MonsterOn(MergeSlot* s) { return gm->GetMonster(s->AvatarIndex()); }
    MonsterObject* KnockOut(MergeSlot* s) {
        // The damage is meant to exceed any health on the board, so one blow is enough at every
        // level used here.
        gm->DamageMonster(s->AvatarIndex(), 1e15);
        return MonsterOn(s);
    }
    // Countdown dials still in the scene.
    int Dials() {
        d.Step(1);  // let destroyed ones go
        // Counts the components in the scene, not the manager's timers, so a dial dropped from the
        // list but left on screen is still noticed. The step above means that each call also moves
        // the clock a little.
        return static_cast<int>(ObjectFinder::FindAll<KnockoutTimer>(d.Ctx()).size());
    }
    // Plays until the condition holds, at most limit seconds; the game time it then reached.
    double PlayUntil(const std::function<bool()>& done, double limit) {
        // The condition is tested before each step, so no time passes if it already holds. Running
        // out of time is not reported: callers have to check the condition themselves or put
        // bounds on the returned time.
        const double end = d.Ctx().time.time + limit;
        while (!done() && d.Ctx().time.time < end) d.Step(1);
        return d.Ctx().time.time;
    }
    double Now() { return d.Ctx().time.time; }
    MonsterKnockoutManager* knockouts = nullptr;
    AutoReviver* reviver = nullptr;
};

TEST_F(Knockouts, AFallenMonsterSleepsItsTimeWithACountdownOverIt) {
    knockouts->SetMaxKnockoutTime(60);
    Board({-1, 2});
    MergeSlot* slot = gm->mergeSlots[1];
    MonsterObject* m = KnockOut(slot);
    ASSERT_TRUE(m->Dead());
    ASSERT_EQ(knockouts->knockedOutMonsters.size(), 1u);
    KnockoutTimer* dial = knockouts->timers[0];
    EXPECT_FLOAT_EQ(dial->Value(), 1);
    EXPECT_TRUE(dial->Shown());
    d.Step(1);
    const Vec2 over = dial->GetNode().WorldPosition() - m->avatar->GetNode().WorldPosition();
    EXPECT_LT(std::hypot(over.x, over.y), slot->GetNode().size.x * 0.75f);

    // It rides on the figure.
    slot->avatarHolder->position.y -= 300;
    d.Step(1);
    // Compares offsets from the figure, not positions: if the dial moves down with it, the 300
    // cancels out and the offset stays as it was.
    const Vec2 moved = dial->GetNode().WorldPosition() - m->avatar->GetNode().WorldPosition();
    EXPECT_NEAR(moved.x, over.x, 0.5f);
    EXPECT_NEAR(moved.y, over.y, 0.5f);
    slot->avatarHolder->position = slot->avatarHome;

    d.Advance(30);
    EXPECT_TRUE(m->Dead());
    // Half of the 60 seconds are gone. The tolerance of 0.01 is 0.6 s of countdown, which covers
    // the single steps taken before.
    EXPECT_NEAR(dial->Value(), 0.5f, 0.01f);
    // Brings the total to 59.8 s and a few steps, just short of waking; the 0.8 s further down
    // carry it past 60.
    d.Advance(29.8f);
    EXPECT_TRUE(m->Dead());
    EXPECT_EQ(Dials(), 1);
    d.Advance(0.8f);
    EXPECT_FALSE(m->Dead());
    EXPECT_DOUBLE_EQ(m->currentHealth, m->maxHealth);
    EXPECT_TRUE(knockouts->knockedOutMonsters.empty());
    EXPECT_TRUE(knockouts->timers.empty());
    EXPECT_EQ(Dials(), 0);
}

TEST_F(Knockouts, TheCountdownRunsOnGameTime) {
    knockouts->SetMaxKnockoutTime(60);
    Board({3});
    MonsterObject* m = KnockOut(gm->mergeSlots[0]);
    d.Ctx().time.timeScale = 0;  // paused
    d.Advance(20);
    EXPECT_FLOAT_EQ(m->knockoutTime, 60);
    d.Ctx().time.timeScale = 0.5f;  // twenty seconds of slow motion are ten of game time
    d.Advance(20);
    // 60 less 20 * 0.5 is 50. The dial shows the share that remains, 50 / 60, or about 0.83.
    EXPECT_NEAR(m->knockoutTime, 50, 0.6);
    EXPECT_NEAR(knockouts->timers[0]->Value(), 50.0f / 60, 0.01f);
}

TEST_F(Knockouts, SwitchingKnockoutsOnWakesTheFallenAndOffDropsTheCountdowns) {
    knockouts->SetMaxKnockoutTime(0);
    Board({1, 3, 5});
    MonsterObject* a = KnockOut(gm->mergeSlots[0]);
    MonsterObject* b = KnockOut(gm->mergeSlots[2]);
    EXPECT_TRUE(knockouts->knockedOutMonsters.empty());  // no countdown: they wait for a tap
    d.Advance(5);
    ASSERT_TRUE(a->Dead() && b->Dead());
    // No step follows before the checks, so the call itself has to wake the fallen and not a later
    // update.
    knockouts->SetMaxKnockoutTime(45);
    EXPECT_FALSE(a->Dead());
    EXPECT_FALSE(b->Dead());
    EXPECT_EQ(Dials(), 0);

    // And back off: the sleeper keeps lying there, with no countdown to wake it.
    KnockOut(gm->mergeSlots[1]);
    EXPECT_EQ(Dials(), 1);
    knockouts->SetMaxKnockoutTime(0);
    EXPECT_EQ(Dials(), 0);
    // Longer than the 45 s that were set when this monster fell, so a countdown that had survived
    // the switch would have woken it by now.
    d.Advance(50);
    EXPECT_TRUE(MonsterOn(gm->mergeSlots[1])->Dead());
    gm->Revive(gm->mergeSlots[1]);  // the tap
    EXPECT_FALSE(MonsterOn(gm->mergeSlots[1])->Dead());
}

// The automatic reviver works the same with or without knockouts.
class AutoRevival : public Knockouts, public ::testing::WithParamInterface<float> {};

TEST_P(AutoRevival, OneAtATimeInBoardOrderWithAPauseBetween) {
    knockouts->SetMaxKnockoutTime(GetParam());
    reviver->SetReviveTime(12);
    Board({-1, 2, -1, 4});
    MonsterObject* later = KnockOut(gm->mergeSlots[3]);
    MonsterObject* first = KnockOut(gm->mergeSlots[1]);  // fell second, but comes first on the board
    const double fell = Now();
    PlayUntil([&] { return reviver->Target() != nullptr; }, 3);
    ASSERT_EQ(reviver->Target(), gm->mergeSlots[1]);
    EXPECT_TRUE(DynamicValueManager::Get(d.Ctx(), "reviving"));
    EXPECT_TRUE(reviver->progressImage->GetNode().ActiveInHierarchy());
    // With knockouts off there is no countdown for either monster, hence no timer to look at.
    if (GetParam() > 0) {
        EXPECT_FALSE(knockouts->TimerOf(first)->Shown());  // the reviver's ring stands in for it
        EXPECT_TRUE(knockouts->TimerOf(later)->Shown());
    }
    d.Advance(6);
    // Six of twelve seconds is half the ring; the tolerance of 0.2 stands for 2.4 s.
    EXPECT_NEAR(reviver->progressImage->fillAmount, 0.5f, 0.2f);

    const double firstUp = PlayUntil([&] { return !first->Dead(); }, 20);
    EXPECT_GE(firstUp - fell, 12 - 2 * TestDriver::kStep);
    EXPECT_LE(firstUp - fell, 14 + 2 * TestDriver::kStep);  // plus at most one scan pause
    EXPECT_TRUE(later->Dead());
    EXPECT_FALSE(reviver->progressImage->GetNode().ActiveInHierarchy());
    if (GetParam() > 0) {
        EXPECT_EQ(knockouts->TimerOf(first), nullptr);
    }

    const double laterUp = PlayUntil([&] { return !later->Dead(); }, 20);
    // Measured from the first waking, so the gap is a full revival of 12 s and one whole pause;
    // the second monster gains nothing from having waited.
    EXPECT_NEAR(laterUp - firstUp, 12 + AutoReviver::kScanPauseSeconds, 3 * TestDriver::kStep);
    d.Advance(2.5f);
    EXPECT_FALSE(DynamicValueManager::Get(d.Ctx(), "reviving"));
    EXPECT_EQ(Dials(), 0);
}

// 600 s is far beyond what the test plays, at most about 3 + 6 + 20 + 20 + 2.5 = 51.5 s, so only
// the reviver can have woken anyone.
INSTANTIATE_TEST_SUITE_P(KnockoutsOffAndOn, AutoRevival, ::testing::Values(0.0f, 600.0f));

// Ways a knocked-out monster leaves the board for good; its entry then goes to the next monster.
struct Removal {
    // Ends up in the gtest name of the case, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    std::function<void(GameManager*, MergeSlot*)> remove;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of Removal;
// without it a failure would print the struct's raw bytes.
void PrintTo(const Removal& r, std::ostream* os) {
    *os << r.name;
}

class RemovedWhileDown : public Knockouts, public ::testing::WithParamInterface<Removal> {};

TEST_P(RemovedWhileDown, LeavesNoCountdownAndNeverWakesTheEntrysNextMonster) {
    knockouts->SetMaxKnockoutTime(60);
    Board({0});
    MergeSlot* slot = gm->mergeSlots[0];
    // Noted before the removal, to prove later that the new monster sits in the very same entry.
    const int entry = slot->AvatarIndex();
    KnockOut(slot);
    ASSERT_EQ(Dials(), 1);
    d.Advance(10);
    GetParam().remove(gm, slot);
    EXPECT_TRUE(knockouts->knockedOutMonsters.empty());
    EXPECT_EQ(Dials(), 0);

    // The freed entry carries a new monster, hurt but standing.
    if (!slot->IsActive()) gm->AddMonsterToSlot(slot, 1);
    ASSERT_EQ(slot->AvatarIndex(), entry) << "the test needs the entry reused";
    MonsterObject* next = MonsterOn(slot);
    gm->DamageMonster(entry, next->maxHealth / 2);
    const int revives = GameManager::Shared(d.Ctx()).revives;
    // Ten of the 60 seconds had run before the removal, so a forgotten countdown would fire 50 s
    // from then. The revive count and the health, still exactly half, would both give it away.
    d.Advance(60);  // well past the old countdown
    EXPECT_EQ(GameManager::Shared(d.Ctx()).revives, revives);
    EXPECT_DOUBLE_EQ(next->currentHealth, next->maxHealth / 2);

    // Knocked out itself, it gets a countdown of its own.
    KnockOut(slot);
    ASSERT_EQ(knockouts->timers.size(), 1u);
    EXPECT_FLOAT_EQ(knockouts->timers[0]->Value(), 1);
    EXPECT_EQ(Dials(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Removals, RemovedWhileDown,
    ::testing::Values(Removal{"Cleared", [](GameManager*, MergeSlot* s) { s->SetupEmpty(true); }},
                      // A higher spawn level replaces the lone monster below it.
                      Removal{"MergedAway", [](GameManager* gm,
                                               MergeSlot*) { gm->Upgrade(UpgradeType::SpawnLevel, 0, 1); }}),
    [](const ::testing::TestParamInfo<Removal>& info) { return std::string(info.param.name); });

TEST_F(Knockouts, TheReviverLetsGoOfAMonsterTakenOffTheBoard) {
    knockouts->SetMaxKnockoutTime(600);
    reviver->SetReviveTime(12);
    Board({-1, 3, 5});
    MergeSlot* slot = gm->mergeSlots[1];
    const int entry = slot->AvatarIndex();
    KnockOut(slot);
    PlayUntil([&] { return reviver->Target() == slot; }, 3);
    ASSERT_EQ(reviver->Target(), slot);
    // Eight of the twelve seconds are done. Were that progress kept for the entry, the next
    // monster would wake after 4 more, which the check after 5 s below would catch.
    d.Advance(8);

    // Replaced, in the same entry, by another monster that is down too.
    slot->SetupEmpty(true);
    gm->AddMonsterToSlot(slot, 3);
    ASSERT_EQ(slot->AvatarIndex(), entry);
    MonsterObject* next = KnockOut(slot);
    const double fell = Now();
    d.Advance(5);
    EXPECT_TRUE(next->Dead()) << "the old revival's progress went to the new monster";
    const double up = PlayUntil([&] { return !next->Dead(); }, 20);
    EXPECT_GE(up - fell, 12);
    EXPECT_LE(up - fell, 14 + 2 * TestDriver::kStep);
}

}  // namespace
}  // namespace lk
