/*
 * Follows a hunter from its look record to the figure that fights. A HunterProfile is read from
 * text or drawn at random; its job and shield decide the weapon style, and the style decides the
 * rig, the animation names and the combat multipliers. GearEquipper turns the profile into a skin
 * on a Figure, and HunterAvatar drives that figure through entering, standing ready, attacking,
 * being hit, dying and respawning. The rig and skin tests sample poses and shapes directly, while
 * the avatar tests run on simulated time and count callbacks and sounds. Checks on time depend on
 * the order of the advances before them.
 */
#include "game/combat/HunterAvatar.h"
#include "game/combat/GearEquipper.h"
#include "game/combat/HunterLook.h"
#include "game/combat/HunterProfile.h"
#include "tests/game/ShippedLooks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/Skeleton.h"
#include "engine/core/Random.h"
#include "engine/headless/TestDriver.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Widgets.h"

namespace lk {
namespace {

// The rig tests loop over this list, so a new style is covered by them only once it is added here.
const WeaponStyle kStyles[] = {WeaponStyle::WarriorShield, WeaponStyle::WarriorNoShield, WeaponStyle::Archer,
                               WeaponStyle::DuelWield, WeaponStyle::Mage};

// Gives nine pieces the same tier. Shield and helmet are passed separately because 0 means none
// for them, so their piece for tier t is numbered t + 1.
HunterProfile Look(int job, int tier, int shield, int helmet, int hair = 0, int face = 0) {
    HunterProfile p;
    p.job = job;
    p.melee = p.bow = p.quiver = p.staff = p.duelistOffhand = p.armor = p.shoulder = p.arm = p.feet = tier;
    p.shield = shield;
    p.helmet = helmet;
    p.hair = hair;
    p.face = face;
    return p;
}

// ---------------------------------------------------------------------------------------------
// The look record.

TEST(HunterProfileTest, SerializeWritesTheFourteenValuesAndReadsThemBack) {
    HunterProfile p;
    // The fields get -4, -1, 2 and so on up to 35. No two are alike, so swapped fields would show,
    // and the first two cover negative numbers.
    for (int i = 0; i < HunterProfile::kFieldCount; ++i) p.Field(i) = i * 3 - 4;
    const std::string text = p.Serialize();
    EXPECT_EQ(text, "-4,-1,2,5,8,11,14,17,20,23,26,29,32,35");
    HunterProfile back;
    back.Deserialize(text);
    EXPECT_EQ(back, p);

    HunterProfile warrior;
    // The positions are fixed by the format: the shield is the third value, the helmet the ninth,
    // and hair and face are the last two.
    warrior.Deserialize("0,3,4,3,3,3,3,3,0,3,3,3,12,5");
    EXPECT_EQ(warrior.job, 0);
    EXPECT_EQ(warrior.shield, 4);
    EXPECT_EQ(warrior.helmet, 0);
    EXPECT_EQ(warrior.hair, 12);
    EXPECT_EQ(warrior.face, 5);
    EXPECT_EQ(warrior.Serialize(), "0,3,4,3,3,3,3,3,0,3,3,3,12,5");
}

// Each piece between commas is judged alone, and one that is not a plain whole number leaves its
// field as it was. There is no partial reading: 3.5 does not become 3, and a leading space or plus
// sign spoils the piece. Values after the fourteenth are ignored, and 99999999999 does not fit an
// int, so it is skipped as well.
TEST(HunterProfileTest, DeserializeKeepsFieldsItCannotRead) {
    struct Case {
        const char* text;
        std::vector<std::pair<int, int>> expect;  // field index, value; the rest stay 9
    };
    const Case cases[] = {
        {"", {}},
        {"2,,5", {{0, 2}, {2, 5}}},
        {"x,7", {{1, 7}}},
        {" 4,+1,3.5,1e2", {}},
        {"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16",
         {{0, 1},
          {1, 2},
          {2, 3},
          {3, 4},
          {4, 5},
          {5, 6},
          {6, 7},
          {7, 8},
          {8, 9},
          {9, 10},
          {10, 11},
          {11, 12},
          {12, 13},
          {13, 14}}},
        {",,,,,,,,,,,,,-6", {{13, -6}}},
        {"99999999999,1", {{1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        HunterProfile p;
        // The fields start at 9 so that a field left alone can be told from one that was set to 0.
        for (int i = 0; i < HunterProfile::kFieldCount; ++i) p.Field(i) = 9;
        p.Deserialize(c.text);
        for (int i = 0; i < HunterProfile::kFieldCount; ++i) {
            int want = 9;
            for (auto& [f, v] : c.expect)
                if (f == i) want = v;
            EXPECT_EQ(p.Field(i), want) << "field " << i;
        }
    }
}

TEST(HunterProfileTest, RandomLookDrawsInItsFixedOrder) {
    const std::vector<Jobs> jobs = DefaultPossibleJobs();
    for (uint64_t seed : {1u, 7u, 42u, 12345u}) {
        SCOPED_TRACE(seed);
        // Two generators with the same seed: one feeds the code under test, the other replays the
        // expected draws by hand. Changing the order of the draws would change the look that a
        // given seed produces.
        Random a(seed), b(seed);
        HunterProfile p = RandomHunterProfile(a, jobs);
        // The same draws by hand: tier, job, shield chance, helmet chance, hair, face.
        int t = b.Range(0, 7);
        Jobs job = jobs[static_cast<size_t>(b.Range(0, 7))];
        // The shield chance is drawn whatever the job is, so the number of draws does not depend
        // on the job. A worn shield is numbered t + 1, leaving 0 for none.
        int shield = b.Value01() > 0.25 ? t + 1 : 0;
        int helmet = b.Value01() > 0.333 ? t + 1 : 0;
        int hair = b.Range(0, 18);
        int face = b.Range(0, 17);
        HunterProfile want = Look(static_cast<int>(job), t, shield, helmet, hair, face);
        EXPECT_EQ(p, want) << p.Serialize() << " vs " << want.Serialize();
        // If both generators give the same next number, both have been advanced equally far.
        EXPECT_EQ(a.NextU64(), b.NextU64()) << "no draws beyond those";
    }
}

TEST(HunterProfileTest, RandomLooksAreNeverArchersAndKeepOneTier) {
    Random r(99);
    std::map<int, int> jobs;
    int shields = 0, helmets = 0;
    std::set<int> hairs, faces;
    const int n = 3000;
    for (int i = 0; i < n; ++i) {
        HunterProfile p = RandomHunterProfile(r, DefaultPossibleJobs());
        ++jobs[p.job];
        int t = p.melee;
        ASSERT_GE(t, 0);
        ASSERT_LE(t, 6);
        for (int v : {p.bow, p.quiver, p.staff, p.duelistOffhand, p.armor, p.shoulder, p.arm, p.feet})
            ASSERT_EQ(v, t);
        ASSERT_TRUE(p.shield == 0 || p.shield == t + 1);
        ASSERT_TRUE(p.helmet == 0 || p.helmet == t + 1);
        // The comparison adds 1 for a look that has a shield and 0 for one that has none.
        shields += p.shield > 0;
        helmets += p.helmet > 0;
        hairs.insert(p.hair);
        faces.insert(p.face);
    }
    EXPECT_EQ(jobs.count(static_cast<int>(Jobs::Archer)), 0u);
    // The job pool holds Warrior four times, Elementalist twice and Duelist once, so 3000 draws
    // should give about 1714, 857 and 429. The gaps are far wider than chance would close.
    EXPECT_GT(jobs[0], jobs[2]);
    EXPECT_GT(jobs[2], jobs[3]);
    EXPECT_GT(jobs[3], 0);
    // The spread of a share over 3000 draws is about 0.008, so a tolerance of 0.04 is five times
    // that.
    EXPECT_NEAR(shields / static_cast<double>(n), 0.75, 0.04);
    EXPECT_NEAR(helmets / static_cast<double>(n), 0.667, 0.04);
    // Each of the 18 hair numbers is expected about 167 times, so a missing one would point to a
    // wrong range. The largest, 17, confirms that the upper bound is left out.
    EXPECT_EQ(hairs.size(), 18u);
    EXPECT_EQ(*hairs.rbegin(), 17);
    EXPECT_EQ(faces.size(), 17u);
    EXPECT_EQ(*faces.rbegin(), 16);

    Random e(3);
    // An empty job pool gives a Warrior, so there is no need to guard the call.
    EXPECT_EQ(RandomHunterProfile(e, {}).job, static_cast<int>(Jobs::Warrior));
}

// The shield matters only for job 0. A job number that is not known counts as a warrior without a
// shield, even when the record does hold one, as in the row with job 7 and shield 3.
TEST(HunterProfileTest, WeaponStyleFollowsJobAndShield) {
    struct Case {
        int job, shield;
        WeaponStyle style;
    };
    const Case cases[] = {
        {0, 1, WeaponStyle::WarriorShield},
        {0, 7, WeaponStyle::WarriorShield},
        {0, 0, WeaponStyle::WarriorNoShield},
        {1, 3, WeaponStyle::Archer},
        {2, 3, WeaponStyle::Mage},
        {3, 3, WeaponStyle::DuelWield},
        {7, 3, WeaponStyle::WarriorNoShield},
        {-1, 0, WeaponStyle::WarriorNoShield},
    };
    for (const Case& c : cases) {
        HunterProfile p;
        p.job = c.job;
        p.shield = c.shield;
        EXPECT_EQ(GetWeaponStyle(p), c.style) << c.job << "," << c.shield;
    }
}

// An unknown style gets 1 for all three multipliers, which leaves the hunter's numbers unchanged.
TEST(HunterProfileTest, CombatProfileTable) {
    struct Case {
        WeaponStyle style;
        float damage, speed, health;
    };
    const Case cases[] = {
        {WeaponStyle::WarriorShield, 0.8f, 0.7f, 1.5f}, {WeaponStyle::WarriorNoShield, 1.0f, 1.0f, 1.0f},
        {WeaponStyle::Archer, 1.1f, 1.1f, 0.8f},        {WeaponStyle::DuelWield, 0.7f, 1.3f, 1.0f},
        {WeaponStyle::Mage, 1.2f, 1.2f, 0.6f},          {static_cast<WeaponStyle>(9), 1, 1, 1},
    };
    for (const Case& c : cases) {
        HunterCombatProfile p = CombatProfileFor(c.style);
        EXPECT_FLOAT_EQ(p.damageMult, c.damage) << ToString(c.style);
        EXPECT_FLOAT_EQ(p.attackSpeed, c.speed) << ToString(c.style);
        EXPECT_FLOAT_EQ(p.healthMult, c.health) << ToString(c.style);
    }
    // Repeated entries act as weights: a uniform pick from the seven gives Warrior 4 in 7,
    // Elementalist 2 in 7 and Duelist 1 in 7.
    std::vector<Jobs> jobs = DefaultPossibleJobs();
    EXPECT_EQ(jobs.size(), 7u);
    EXPECT_EQ(std::count(jobs.begin(), jobs.end(), Jobs::Warrior), 4);
    EXPECT_EQ(std::count(jobs.begin(), jobs.end(), Jobs::Elementalist), 2);
    EXPECT_EQ(std::count(jobs.begin(), jobs.end(), Jobs::Duelist), 1);
}

// ---------------------------------------------------------------------------------------------
// The art kit.

// Where a point of a bone ends up in figure space at time t of an animation.
Vec2 PointAt(Figure& fig, const std::string& anim, float t, const std::string& bone, Vec2 local) {
    fig.Play(anim, false);
    fig.SetTime(t);
    int b = fig.Data()->FindBone(bone);
    return fig.BoneMatrices()[static_cast<size_t>(b)].Apply(local);
}

// Gives the time of the first event with that name, or -1 if there is none.
float EventTime(const Animation& a, const std::string& name) {
    for (auto& e : a.events)
        if (e.name == name) return e.time;
    return -1;
}

TEST(HunterLookTest, EveryStyleHasItsFiveAnimationsAndItsBlowWhereItBelongs) {
    for (WeaponStyle s : kStyles) {
        SCOPED_TRACE(ToString(s));
        auto rig = BuildHunterRig(s, ShippedLooks().hunters);
        AnimationProfile names = HunterAnimationProfile(s);
        const std::string all[] = {names.walkAnimName, names.idleAnimName, names.attackAnimName,
                                   names.hitAnimName, names.deathAnimName};
        // The five names must differ, because the rig finds its animations by name and two equal
        // ones could not be told apart.
        EXPECT_EQ(std::set<std::string>(std::begin(all), std::end(all)).size(), 5u);
        EXPECT_EQ(rig->animations.size(), 5u);
        for (const std::string& n : all) ASSERT_NE(rig->FindAnimation(n), nullptr) << n;
        EXPECT_TRUE(rig->FindAnimation(names.walkAnimName)->loop);
        EXPECT_TRUE(rig->FindAnimation(names.idleAnimName)->loop);
        EXPECT_EQ(rig->defaultAnimation, names.idleAnimName);
        // Only the attack may carry an event. Walk and idle loop, while hit and death must come to
        // an end by themselves.
        for (const std::string& n :
             {names.walkAnimName, names.idleAnimName, names.hitAnimName, names.deathAnimName}) {
            EXPECT_TRUE(rig->FindAnimation(n)->events.empty()) << n;
            if (n != names.walkAnimName && n != names.idleAnimName) {
                EXPECT_FALSE(rig->FindAnimation(n)->loop) << n;
            }
        }
        const Animation& attack = *rig->FindAnimation(names.attackAnimName);
        EXPECT_FALSE(attack.loop);
        ASSERT_EQ(attack.events.size(), 1u);
        // A mage's attack raises the cast event in place of the damaging one, so the two kinds of
        // blow reach the avatar by different names.
        const bool caster = s == WeaponStyle::Mage;
        const std::string blow = caster ? hunter_art::kCastEvent : hunter_art::kDamagingEvent;
        EXPECT_EQ(attack.events[0].name, blow);
        EXPECT_GT(attack.events[0].time, 0.2f);
        EXPECT_LT(attack.events[0].time, attack.duration);

        // At the blow the weapon (or the staff tip) reaches toward the monsters at -x.
        Figure fig(rig);
        float t = EventTime(attack, blow);
        // Each pair is a bone and a point in that bone's own space. The default is a point on the
        // blade in the far hand; the lines below replace it for the styles that strike with
        // something else.
        std::pair<const char*, Vec2> tip = {"weaponFar", {0, -40}};  // along the blade
        if (caster) tip = {hunter_art::kCastTipBone, {0, 0}};
        if (s == WeaponStyle::Archer) tip = {"arrow", {-34, 0}};  // the arrowhead
        if (s == WeaponStyle::DuelWield) tip = {"weaponNear", {0, -25}};
        Vec2 reach = PointAt(fig, attack.name, t, tip.first, tip.second);
        EXPECT_LT(reach.x, -30) << "reach " << reach.x;

        // Raised once a pass, in time, however the frames fall.
        int blows = 0;
        // Counts only events named like the blow.
        fig.OnEvent.Subscribe([&](const std::string& e) { blows += e == blow; });
        fig.Play(attack.name, false);
        // Forty steps of 0.05 make two seconds, which must outlast the attack, since the figure
        // has to be complete afterwards. The steps are coarse, so the event's time will usually
        // fall between two frames.
        for (int i = 0; i < 40; ++i) fig.Advance(0.05f);
        EXPECT_EQ(blows, 1);
        EXPECT_TRUE(fig.IsComplete());
    }
}

TEST(HunterLookTest, FiguresStandOnTheOriginAboutAHeadTallerThanAMonster) {
    for (WeaponStyle s : kStyles) {
        SCOPED_TRACE(ToString(s));
        Figure fig(BuildHunterRig(s, ShippedLooks().hunters));
        // The tallest look: a helmet of the top tier.
        GearEquipper gear;
        // Figure and equipper are plain local objects here, with no node or scene; the figure
        // pointer is the link that has to be set before the profile is applied.
        gear.figure = &fig;
        // Turns the style back into the job number that leads to it, so that the gear picks the
        // same style as the rig already in place.
        int job = s == WeaponStyle::Archer      ? 1
                  : s == WeaponStyle::Mage      ? 2
                  : s == WeaponStyle::DuelWield ? 3
                                                : 0;
        gear.SetupFromProfile(Look(job, 3, s == WeaponStyle::WarriorShield ? 4 : 0, 4, 4, 0));
        Rect r = fig.Bounds();
        // y grows downward, so the lower edge of the bounds is y + h, and a figure standing on the
        // origin has that edge near 0 and its body at negative y.
        EXPECT_NEAR(r.y + r.h, 0, 4) << "feet on the ground";
        EXPECT_GT(r.h, 165);
        EXPECT_LT(r.h, 210);
        EXPECT_LT(r.w, 190);
        // The face looks toward -x: the eyes sit forward of the head's middle.
        EXPECT_LT(fig.BonePosition("eyes").x, fig.BonePosition("head").x - 10);
    }
}

TEST(HunterLookTest, SecondHandsHoldOnThroughEveryAnimation) {
    // The two-handed sword's second hand on its grip, the archer's drawing hand on the nock.
    struct Case {
        WeaponStyle style;
        const char* hand;
        const char* held;
        Vec2 at;
    };
    // The last value is a point in the held bone's own space, and the origin of the hand bone must
    // stay close to it: 7 units along the sword's grip, or 14 units behind the middle of the
    // arrow.
    const Case cases[] = {{WeaponStyle::WarriorNoShield, "handNear", "weaponFar", {0, 7}},
                          {WeaponStyle::Archer, "handFar", "arrow", {14, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(ToString(c.style));
        auto rig = BuildHunterRig(c.style, ShippedLooks().hunters);
        Figure fig(rig);
        AnimationProfile names = HunterAnimationProfile(c.style);
        for (const std::string& anim :
             {names.idleAnimName, names.walkAnimName, names.hitAnimName, names.attackAnimName}) {
            const Animation& a = *rig->FindAnimation(anim);
            // Samples 21 poses, both ends included, so a hand that drifts only between two
            // keyframes is likely to be caught too.
            for (int i = 0; i <= 20; ++i) {
                float t = a.duration * i / 20;
                // The archer lets go for a moment after the loose.
                if (c.style == WeaponStyle::Archer && anim == names.attackAnimName && t > 0.49f && t < 0.87f)
                    continue;
                Vec2 hand = PointAt(fig, anim, t, c.hand, {0, 0});
                Vec2 held = PointAt(fig, anim, t, c.held, c.at);
                // The two points are driven by different bones, so they need not coincide; a gap
                // of up to 5 units passes.
                EXPECT_LT(Vec2::Distance(hand, held), 5.0f) << anim << " at " << t;
            }
        }
    }
}

// A cheap fingerprint of a slot's parts: shapes, places and colours.
uint64_t Fingerprint(const std::vector<Part>& parts) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](float v) {
        // Rounds to sixteenths, so tiny float differences do not change the result. Going through
        // a signed integer first matters, because converting a negative float straight to an
        // unsigned type is undefined, while the signed value simply wraps.
        h ^= static_cast<uint64_t>(static_cast<int64_t>(std::lround(v * 16)));
        h *= 1099511628211ull;
    };
    for (const Part& p : parts) {
        mix(static_cast<float>(p.kind));
        mix(static_cast<float>(p.bone));
        mix(p.centre.x);
        mix(p.centre.y);
        mix(p.radii.x);
        mix(p.radii.y);
        for (Vec2 q : p.points) {
            mix(q.x);
            mix(q.y);
        }
        // Colour channels run from 0 to 1, and sixteenths alone would leave 17 steps for each.
        // Multiplied by 64 first, they get 1024, enough to tell similar shades apart.
        for (float c : {p.fill.r, p.fill.g, p.fill.b, p.fill.a, p.gradientColor.r, p.gradientColor.g})
            mix(c * 64);
    }
    return h;
}

TEST(HunterLookTest, EveryNumberGivesItsOwnPiece) {
    auto rig = BuildHunterRig(WeaponStyle::WarriorShield, ShippedLooks().hunters);
    // Builds a whole skin for the look and prints one slot of it. The shield warrior's rig serves
    // for each of the jobs tested, bow and staff included.
    auto slotPrint = [&](const HunterProfile& p, const char* slot) {
        auto skin = BuildHunterSkin(*rig, p, ShippedLooks().hunters);
        // A slot missing from the skin would come out as an empty list here. Its prints would then
        // all be equal, and the count of distinct pieces would fail.
        return Fingerprint(skin[slot]);
    };
    struct Range {
        const char* slot;
        int job, from, to;
        // A pointer to the member that the row varies, so one loop can step through any of the
        // fields.
        int HunterProfile::*field;
        // Rows that leave this out get helmet 2; the hair row sets 0, since a helmet covers part
        // of the hair.
        int helmet = 2;  // hair shows whole only bareheaded
    };
    // Shield and helmet start at 1, because their 0 is the empty slot and not a piece. Armour is
    // listed for jobs 0 and 2, as both must show seven distinct pieces.
    const Range ranges[] = {
        {hunter_art::kHair, 0, 0, 17, &HunterProfile::hair, 0},
        {hunter_art::kFace, 0, 0, 16, &HunterProfile::face},
        {hunter_art::kMelee, 0, 0, 6, &HunterProfile::melee},
        {hunter_art::kArmor, 0, 0, 6, &HunterProfile::armor},
        {hunter_art::kArmor, 2, 0, 6, &HunterProfile::armor},
        {hunter_art::kShield, 0, 1, 7, &HunterProfile::shield},
        {hunter_art::kHelmet, 0, 1, 7, &HunterProfile::helmet},
        {hunter_art::kShoulder, 0, 0, 6, &HunterProfile::shoulder},
        {hunter_art::kArm, 0, 0, 6, &HunterProfile::arm},
        {hunter_art::kFeet, 0, 0, 6, &HunterProfile::feet},
        {hunter_art::kStaff, 2, 0, 6, &HunterProfile::staff},
        {hunter_art::kOffhand, 3, 0, 6, &HunterProfile::duelistOffhand},
        {hunter_art::kBow, 1, 0, 6, &HunterProfile::bow},
        {hunter_art::kQuiver, 1, 0, 6, &HunterProfile::quiver},
    };
    for (const Range& r : ranges) {
        SCOPED_TRACE(std::string(r.slot) + " job " + std::to_string(r.job));
        std::set<uint64_t> seen;
        for (int v = r.from; v <= r.to; ++v) {
            // The other fields stay fixed, so a change in the slot can come only from the one
            // being varied.
            HunterProfile p = Look(r.job, 2, 2, r.helmet, 3, 4);
            p.*r.field = v;
            seen.insert(slotPrint(p, r.slot));
        }
        // Both ends count: hair from 0 to 17 must give 18 different prints. Two numbers that drew
        // the same piece would make the set smaller.
        EXPECT_EQ(seen.size(), static_cast<size_t>(r.to - r.from + 1));
    }
}

TEST(HunterLookTest, GearShowsOnlyWhereTheJobCarriesIt) {
    auto rig = BuildHunterRig(WeaponStyle::WarriorShield, ShippedLooks().hunters);
    struct Case {
        HunterProfile look;
        // The slots that must come out empty for this look; any slot not named here must have
        // parts.
        std::set<std::string> empty;
    };
    const Case cases[] = {
        {Look(0, 3, 4, 4, 2),
         {hunter_art::kBow, hunter_art::kQuiver, hunter_art::kStaff, hunter_art::kOffhand}},
        {Look(0, 3, 0, 0, 5),
         {hunter_art::kShield, hunter_art::kHelmet, hunter_art::kBow, hunter_art::kQuiver, hunter_art::kStaff,
          hunter_art::kOffhand}},
        {Look(2, 3, 4, 4, 8),
         {hunter_art::kMelee, hunter_art::kShield, hunter_art::kBow, hunter_art::kQuiver,
          hunter_art::kOffhand}},
        {Look(3, 3, 4, 4, 14),
         {hunter_art::kShield, hunter_art::kBow, hunter_art::kQuiver, hunter_art::kStaff}},
        {Look(1, 3, 4, 4, 16),
         {hunter_art::kMelee, hunter_art::kShield, hunter_art::kStaff, hunter_art::kOffhand}},
        // Bald under a helmet: nothing of the hair shows.
        {Look(0, 3, 4, 4, 0),
         {hunter_art::kHair, hunter_art::kBow, hunter_art::kQuiver, hunter_art::kStaff,
          hunter_art::kOffhand}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.look.Serialize());
        auto skin = BuildHunterSkin(*rig, c.look, ShippedLooks().hunters);
        for (const std::string& slot : HunterSkinSlots()) {
            ASSERT_EQ(skin.count(slot), 1u)
                << slot << " must be listed, even empty, to replace the rig's own";
            // Checks both directions at once: a listed slot must be empty, and one that is not
            // listed must not be.
            EXPECT_EQ(skin[slot].empty(), c.empty.count(slot) == 1) << slot;
            for (const Part& p : skin[slot]) EXPECT_EQ(p.slot, slot);
        }
        // With each known slot found above, an equal count rules out extra slots that would go
        // unnoticed.
        EXPECT_EQ(skin.size(), HunterSkinSlots().size());
    }
    // Numbers beyond the kit are its last piece, never a crash.
    EXPECT_EQ(Fingerprint(BuildHunterSkin(*rig, Look(0, 99, 99, 99, 99, 99),
                                          ShippedLooks().hunters)[hunter_art::kHelmet]),
              Fingerprint(BuildHunterSkin(*rig, Look(0, 6, 7, 7, 17, 16),
                                          ShippedLooks().hunters)[hunter_art::kHelmet]));
    // Numbers below the range are held at the first piece, so hair -5 draws the same as hair 0.
    EXPECT_EQ(Fingerprint(BuildHunterSkin(*rig, Look(0, -5, 0, 0, -5, -5),
                                          ShippedLooks().hunters)[hunter_art::kHair]),
              Fingerprint(
                  BuildHunterSkin(*rig, Look(0, 0, 0, 0, 0, 0), ShippedLooks().hunters)[hunter_art::kHair]));
}

TEST(HunterLookTest, EveryLookIsMadeOfDrawableShapes) {
    // A polygon that cannot be filled shows only its outline (and makes a rig copy itself on use).
    auto check = [](const std::vector<Part>& parts, const std::string& what) {
        for (const Part& p : parts) {
            // Only polygons have to be split into triangles; the other kinds are not filled from a
            // list of points.
            if (p.kind != PartKind::Polygon) continue;
            EXPECT_FALSE(TriangulatePolygon(p.points).empty()) << what << ": " << p.name << " in " << p.slot;
        }
    };
    for (WeaponStyle s : kStyles) check(BuildHunterRig(s, ShippedLooks().hunters)->parts, ToString(s));
    auto rig = BuildHunterRig(WeaponStyle::WarriorShield, ShippedLooks().hunters);
    std::vector<HunterProfile> looks;
    // Four jobs, seven tiers and two choices of helmet make 56 looks. The helmet is either none or
    // the one that belongs to the tier, t + 1.
    for (int job = 0; job < 4; ++job)
        for (int t = 0; t <= 6; ++t)
            for (int helmet : {0, t + 1}) looks.push_back(Look(job, t, t + 1, helmet, 2, 0));
    // Each hairstyle is tried bareheaded and under a helmet. The remainders spread the looks over
    // the four jobs and keep the face within 0 to 16.
    for (int hair = 0; hair < 18; ++hair)
        for (int helmet : {0, 3}) looks.push_back(Look(hair % 4, 2, 3, helmet, hair, hair % 17));
    for (const HunterProfile& p : looks)
        for (auto& [slot, parts] : BuildHunterSkin(*rig, p, ShippedLooks().hunters))
            check(parts, p.Serialize());
}

// A hunter's gear is built when the figure is first drawn (or its parts asked after), from the
// last look it was given; it then draws exactly what a skin built at once would.
TEST(HunterLookTest, SkinIsBuiltWhenFirstDrawnFromTheLastLook) {
    GameContext ctx(1);
    UseShippedLooks(ctx);
    // Makes a figure and its equipper on one node and gives them a look. Setting up leaves the
    // skin pending; nothing in here asks for its parts.
    auto dress = [&](const HunterProfile& p) {
        Node* n = ctx.GetScene().CreateNode("Hunter");
        auto* fig = n->AddComponent<Figure>();
        auto* gear = n->AddComponent<GearEquipper>();
        gear->figure = fig;
        gear->SetupFromProfile(p);
        return std::make_pair(fig, gear);
    };
    auto [lazy, gear] = dress(Look(0, 1, 2, 0, 4, 5));
    EXPECT_TRUE(lazy->SkinPending());
    gear->SetupFromProfile(Look(0, 5, 0, 6, 9, 2));  // respawned before anyone looked
    EXPECT_TRUE(lazy->SkinPending());

    Node* n = ctx.GetScene().CreateNode("Eager");
    auto* eager = n->AddComponent<Figure>();
    // The rig has to be set first, because the skin on the next line is built against the figure's
    // own data. Sharing the other figure's rig leaves the moment of building as the only
    // difference between the two.
    eager->SetData(lazy->SharedData());
    eager->SetSkin(BuildHunterSkin(*eager->Data(), Look(0, 5, 0, 6, 9, 2), ctx.Statics<LookBook>().hunters));

    DrawList a, b;
    lazy->Draw(a, Affine{});
    EXPECT_FALSE(lazy->SkinPending());
    eager->Draw(b, Affine{});
    // Without this, two figures that both drew nothing would pass the comparisons that follow.
    EXPECT_GT(a.TriangleCount(), 0u);
    EXPECT_EQ(a.TriangleCount(), b.TriangleCount());
    EXPECT_EQ(a.Vertices().size(), b.Vertices().size());
    Rect ra = lazy->Bounds(), rb = eager->Bounds();
    EXPECT_EQ(ra.x, rb.x);
    EXPECT_EQ(ra.y, rb.y);
    EXPECT_EQ(ra.w, rb.w);
    EXPECT_EQ(ra.h, rb.h);

    // Asking after a slot builds it too.
    auto [asked, gear2] = dress(Look(3, 2, 0, 3));
    (void)gear2;
    // Whether a slot is overridden cannot be known until the skin exists, so the question itself
    // has to build it.
    EXPECT_TRUE(asked->HasSlotOverride(HunterSkinSlots().front()));
    EXPECT_FALSE(asked->SkinPending());
}

TEST(HunterLookTest, EquipperSwapsRigWithTheStyleAndTheCacheSharesThem) {
    GameContext ctx(1);
    UseShippedLooks(ctx);
    Node* n = ctx.GetScene().CreateNode("Hunter");
    auto* fig = n->AddComponent<Figure>();
    auto* gear = n->AddComponent<GearEquipper>();
    gear->figure = fig;
    gear->SetupFromProfile(Look(0, 2, 0, 0));
    // Compares pointers, not contents: the figure must hold the very rig that the cache hands out
    // for this style.
    EXPECT_EQ(fig->SharedData(), ctx.Statics<HunterLookCache>().Get(ctx.Statics<LookBook>().hunters,
                                                                    WeaponStyle::WarriorNoShield));
    EXPECT_EQ(gear->GetWeaponStyle(), WeaponStyle::WarriorNoShield);
    for (const std::string& slot : HunterSkinSlots()) EXPECT_TRUE(fig->HasSlotOverride(slot)) << slot;
    // Writing the field alone is not enough; ApplySkinChanges works out the style again from the
    // new values. The shield turns the style into WarriorShield, and with it the rig is swapped.
    gear->Shield = 3;
    gear->ApplySkinChanges();
    EXPECT_EQ(fig->SharedData(), ctx.Statics<HunterLookCache>().Get(ctx.Statics<LookBook>().hunters,
                                                                    WeaponStyle::WarriorShield));
    EXPECT_EQ(gear->Profile().shield, 3);
    // Two styles have been asked for so far. This must come before the next line, which asks for
    // two more and so would fill the cache further.
    EXPECT_EQ(ctx.Statics<HunterLookCache>().Size(), 2u);
    EXPECT_NE(ctx.Statics<HunterLookCache>().Get(ctx.Statics<LookBook>().hunters, WeaponStyle::Mage),
              ctx.Statics<HunterLookCache>().Get(ctx.Statics<LookBook>().hunters, WeaponStyle::Archer));
}

// ---------------------------------------------------------------------------------------------
// The hunter figure.

class HunterAvatarTest : public ::testing::Test {
  protected:
    // Sounds, kills and respawns are recorded, not acted on. The looks are put into the context
    // before the avatar is created, and a test that wants something else on respawn replaces the
    // callback before it starts the hunter.
    void SetUp() override {
        UseShippedLooks(Ctx());
        Ctx().playSound = [this](const std::string& key, float volume) { sounds.emplace_back(key, volume); };
        spot = Ctx().GetScene().CreateNode("Spot");
        avatar = HunterAvatar::Create(Ctx(), spot);
        avatar->healthbar = Healthbar::Create(spot, {0, -200}, 120, Color::RGB(0xe04040), false);
        avatar->onKilled = [this] { ++kills; };
        avatar->respawnCallback = [this] { ++respawns; };
    }
    GameContext& Ctx() { return d.Ctx(); }
    // The animation names are taken from the same look as the gear, so they match the rig that
    // this look selects.
    void Start(const HunterProfile& p) { avatar->Setup(p, HunterAnimationProfile(GetWeaponStyle(p))); }
    // Walks in and stands ready.
    void StartActive(const HunterProfile& p) {
        Start(p);
        // The walk takes eight seconds; the extra 0.3 carries the hunter past its end. The
        // assertion after it returns from this helper only, not from the test that called it.
        d.Advance(8.3f);
        ASSERT_EQ(avatar->CurrentState(), CombatState::Active);
    }
    // Matches the volume exactly. This works because the volumes asked for, 0.0625 and 0.125, are
    // powers of two, which a float holds without rounding.
    int CountSound(const std::string& key, float volume) const {
        return static_cast<int>(std::count(sounds.begin(), sounds.end(), std::make_pair(key, volume)));
    }

    TestDriver d{11};
    Node* spot = nullptr;
    HunterAvatar* avatar = nullptr;
    std::vector<std::pair<std::string, float>> sounds;
    int kills = 0, respawns = 0;
};

TEST_F(HunterAvatarTest, WalksInForEightSecondsFadingInAndOnlyThenStandsReady) {
    Start(Look(0, 1, 2, 0));
    EXPECT_EQ(avatar->CurrentState(), CombatState::Entering);
    EXPECT_EQ(avatar->GetNode().position, (Vec2{512, 0}));
    EXPECT_FLOAT_EQ(avatar->figure->Tint().a, 0);
    EXPECT_TRUE(avatar->fading);
    // Just above the starting x of 512, so that the first comparison passes; from then on x may
    // only fall or stay.
    float lastX = 513;
    int frames = 0;
    // Stops a tenth of a second before the walk ends, so each frame in the loop must still be
    // Entering, and a hunter that is walking in can be neither hit nor counted as active.
    while (Ctx().time.time < 7.9) {
        d.Step();
        ++frames;
        ASSERT_EQ(avatar->CurrentState(), CombatState::Entering) << "at " << Ctx().time.time;
        ASSERT_FALSE(avatar->CanBeHit());
        ASSERT_FALSE(avatar->IsActive());
        ASSERT_LE(avatar->GetNode().position.x, lastX);
        lastX = avatar->GetNode().position.x;
        // The fade ends long before the walk does: by this frame figure, shadow and healthbar are
        // fully shown while the hunter is still on its way.
        if (frames == 40) {
            EXPECT_FALSE(avatar->fading) << "faded in after half a second";
            EXPECT_EQ(avatar->figure->Tint(), colors::White);
            EXPECT_NEAR(avatar->shadow->color.a, avatar->shadowColour.a, 1e-5);
            EXPECT_FLOAT_EQ(avatar->healthbar->Shown(), 1);
        }
    }
    EXPECT_GT(avatar->GetNode().position.x, 0);
    EXPECT_EQ(avatar->figure->CurrentAnimation(),
              HunterAnimationProfile(WeaponStyle::WarriorShield).walkAnimName);
    d.Advance(0.2f);
    EXPECT_EQ(avatar->CurrentState(), CombatState::Active);
    EXPECT_TRUE(avatar->CanBeHit());
    EXPECT_EQ(avatar->GetNode().position, (Vec2{0, 0}));
}

TEST_F(HunterAvatarTest, AHitDuringAnAttackDoesNotInterruptIt) {
    StartActive(Look(0, 3, 4, 0));
    int blows = 0;
    avatar->Attack([&] { ++blows; }, 12);
    EXPECT_EQ(avatar->CurrentState(), CombatState::Attacking);
    // The blow comes later than 0.2 seconds into an attack, so at 0.1 the swing is under way and
    // has not landed yet.
    d.Advance(0.1f);
    avatar->Hit();
    EXPECT_EQ(avatar->CurrentState(), CombatState::Attacking);
    EXPECT_TRUE(avatar->animationWrapper->playbackQueue.empty()) << "the flinch is dropped, not queued";
    EXPECT_EQ(CountSound("Hit", 0.0625f), 1);
    // One frame has to pass before the flash can be read from the tint.
    d.Step();
    // White has a green of 1, so a low green means that the tint has turned red.
    EXPECT_LT(avatar->figure->Tint().g, 0.3f) << "flashes red";
    d.Advance(1.0f);
    // The blow still lands once and the hunter returns to Active by itself, which shows that the
    // hit took nothing from the swing.
    EXPECT_EQ(blows, 1);
    EXPECT_EQ(avatar->CurrentState(), CombatState::Active);
    EXPECT_EQ(avatar->figure->Tint(), colors::White);
    EXPECT_DOUBLE_EQ(avatar->damageToDeal, 12);

    // Standing ready, the same hit makes it flinch and recover.
    avatar->Hit();
    EXPECT_EQ(avatar->CurrentState(), CombatState::Hit);
    d.Advance(0.6f);
    EXPECT_EQ(avatar->CurrentState(), CombatState::Active);
}

TEST_F(HunterAvatarTest, DeathFadesOutAndHandsBackToItsPosition) {
    StartActive(Look(3, 2, 0, 3));
    // Death is counted and heard at once, while the fade waits for the death animation and the
    // respawn callback waits for the fade. The steps below follow that order.
    avatar->Die();
    EXPECT_TRUE(avatar->IsDead());
    EXPECT_FALSE(avatar->IsAlive());
    EXPECT_EQ(kills, 1);
    EXPECT_EQ(CountSound("Die", 0.125f), 1);
    EXPECT_EQ(avatar->CurrentState(), CombatState::Dead);
    // The length is read from the rig, so the checks still hold if the death animation is made
    // longer or shorter.
    const float deathLength =
        avatar->figure->Data()->FindAnimation(avatar->animationWrapper->profile.deathAnimName)->duration;
    // Stops 0.05 seconds before the animation ends; the next advance of 0.1 ends 0.05 after it,
    // which brackets the moment the fade begins.
    d.Advance(deathLength - 0.05f);
    EXPECT_FALSE(avatar->fading);
    d.Advance(0.1f);
    EXPECT_TRUE(avatar->fading) << "OnDeath starts the fade";
    d.Advance(0.25f);
    EXPECT_GT(avatar->figure->Tint().a, 0.2f);
    EXPECT_LT(avatar->figure->Tint().a, 0.8f);
    EXPECT_LT(avatar->healthbar->Shown(), 0.8f);
    // About 0.7 seconds after the death animation the figure is fully gone, yet the position has
    // not been handed back.
    d.Advance(0.4f);
    EXPECT_FLOAT_EQ(avatar->figure->Tint().a, 0);
    EXPECT_FLOAT_EQ(avatar->shadow->color.a, 0);
    EXPECT_FALSE(avatar->healthbar->GetNode().ActiveSelf());
    EXPECT_EQ(respawns, 0);
    // The callback comes between about 0.7 and 1.15 seconds after the animation's end.
    d.Advance(0.45f);
    EXPECT_EQ(respawns, 1);
    EXPECT_FALSE(avatar->fading);
    // Waits on to show that neither callback is repeated while the hunter lies dead.
    d.Advance(3);
    EXPECT_EQ(respawns, 1);
    EXPECT_EQ(kills, 1);
}

TEST_F(HunterAvatarTest, AHunterKilledMidSwingNeverLandsTheBlow) {
    StartActive(Look(0, 1, 0, 0));
    int blows = 0;
    avatar->Attack([&] { ++blows; }, 5);
    // Dies before the blow's event is reached. The swing plays to its end and the event still goes
    // by, but a dead hunter must not let it do damage.
    d.Advance(0.1f);
    avatar->Die();
    EXPECT_EQ(avatar->CurrentState(), CombatState::Attacking) << "the swing finishes first";
    d.Advance(1.2f);
    EXPECT_EQ(blows, 0);
    EXPECT_EQ(avatar->CurrentState(), CombatState::Dead);
    // The death that waited behind the swing still runs its full course and hands the position
    // back once.
    d.Advance(2.5f);
    EXPECT_EQ(respawns, 1);
}

TEST_F(HunterAvatarTest, ARespawnFromTheCallbackWalksInAgain) {
    avatar->respawnCallback = [this] {
        ++respawns;
        // Setup is called from inside the avatar's own callback, so the avatar must not touch the
        // finished life's state after calling it, or it would undo the new entry.
        Start(Look(2, 4, 0, 5, 9, 9));
    };
    StartActive(Look(0, 1, 1, 0));
    avatar->Die();
    d.Advance(2.2f);
    EXPECT_EQ(respawns, 1);
    EXPECT_FALSE(avatar->IsDead());
    EXPECT_EQ(avatar->CurrentState(), CombatState::Entering);
    // The first life was a warrior with a shield and the second is a mage, so the rig must have
    // been swapped as well as the skin.
    EXPECT_EQ(avatar->figure->Data()->name, BuildHunterRig(WeaponStyle::Mage, ShippedLooks().hunters)->name);
    // Death switched the healthbar's node off, so a new life has to switch it on again.
    EXPECT_TRUE(avatar->healthbar->GetNode().ActiveSelf());
    d.Advance(8.3f);
    EXPECT_EQ(avatar->CurrentState(), CombatState::Active);
    // The fade left the tint at zero alpha; a new life has to bring it back to plain white.
    EXPECT_EQ(avatar->figure->Tint(), colors::White);
    EXPECT_EQ(respawns, 1);
}

TEST_F(HunterAvatarTest, ACasterThrowsItsSpellFromTheStaffTip) {
    int draws = 0;
    avatar->randomEffect = [&] {
        ++draws;
        return std::string("frost");
    };
    struct Cast {
        std::string id;
        Vec2 from;
        double damage;
    };
    std::vector<Cast> casts;
    avatar->onCast = [&](const std::string& id, Vec2 from, double damage) {
        casts.push_back({id, from, damage});
    };
    // The spot is moved off the origin so that a cast position in the figure's own space would
    // show: the spell must start left of x = 660 and above y = 440 in the world.
    spot->position = {700, 500};
    StartActive(Look(2, 5, 0, 0));
    // The spell is drawn once in Setup and kept, not drawn again for each attack.
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(avatar->rangeEffectID, "frost");
    int blows = 0;
    // The attack callback is passed as for any hunter, but the cast event calls onCast instead and
    // hands over the spell, its starting point and the damage.
    avatar->Attack([&] { ++blows; }, 7.5);
    d.Advance(1.0f);
    ASSERT_EQ(casts.size(), 1u);
    EXPECT_EQ(casts[0].id, "frost");
    EXPECT_DOUBLE_EQ(casts[0].damage, 7.5);
    EXPECT_LT(casts[0].from.x, 700 - 40) << "the staff points at the monsters";
    EXPECT_LT(casts[0].from.y, 500 - 60);
    EXPECT_EQ(blows, 0) << "a caster's damage travels with its spell";
    // Where the figure is drawn, the cast point follows the staff.
    d.Ctx().headless = false;
    d.Step(1);
    EXPECT_LT(avatar->castPoint->WorldPosition().x, 700);
}

TEST_F(HunterAvatarTest, OnlyCastersDrawASpell) {
    int draws = 0;
    avatar->randomEffect = [&] {
        ++draws;
        return std::string("arcane");
    };
    // A warrior and a duelist are set up one after the other, and neither may ask for a spell, so
    // the ID stays at fire.
    Start(Look(0, 1, 1, 0));
    Start(Look(3, 1, 0, 0));
    EXPECT_EQ(draws, 0);
    EXPECT_EQ(avatar->rangeEffectID, "fire");
    // An empty string means that there is nothing to choose from, and it must not overwrite the
    // spell already set.
    avatar->randomEffect = [] { return std::string(); };
    Start(Look(2, 1, 0, 0));
    EXPECT_EQ(avatar->rangeEffectID, "fire") << "no spells known keeps the default";
}

}  // namespace
}  // namespace lk
