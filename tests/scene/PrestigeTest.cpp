#include "engine/scene/Node.h"
#include "game/board/MonsterAvatar.h"
#include "game/board/MonsterLibrary.h"
#include "presentation/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "game/combat/EnemyManager.h"
#include "game/combat/HunterSlot.h"
#include "game/combat/ZoneManager.h"
#include "game/economy/CurrencyController.h"
#include "game/economy/PrestigeManager.h"
#include "game/economy/PrestigeScene.h"
#include "game/economy/StatTracker.h"
#include "game/economy/UpgradeManager.h"
#include "game/economy/UpgradeSlot.h"
#include "game/infection/InfectedGameManager.h"
#include "game/spirits/ForestSpiritManager.h"
#include "persistence/SaveFile.h"
#include "persistence/SaveManager.h"
#include "presentation/UIManager.h"
#include "presentation/UIScreen.h"
#include "tests/scene/RestartFixture.h"
#include "tests/scene/Shots.h"

#include <chrono>
#include <random>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lk {
namespace {

const DateTime kStart{2025, 3, 10, 9, 0, 0};

// A game well into its round: gold earned, upgrades bought, a zone reached, a spirit and the
// infection levelled, monsters on the board.
class Prestige : public RestartFixture {
  protected:
    void Boot() {
        ASSERT_NO_FATAL_FAILURE(BootAt(kStart, 41));
        ctx = &d->Ctx();
        cc = CurrencyController::Instance(*ctx);
        gm = GameManager::Instance(*ctx);
        upgrades = UpgradeManager::Instance(*ctx);
        zones = ZoneManager::Instance(*ctx);
        stats = StatTracker::Instance(*ctx);
        spirits = ForestSpiritManager::Instance(*ctx);
        infection = InfectedGameManager::Instance(*ctx);
        prestige = PrestigeManager::Instance(*ctx);
        ASSERT_TRUE(cc && gm && upgrades && zones && stats && spirits && infection && prestige);
        parts = ctx->Statics<PrestigeSceneParts>();
        d->Step(2);
    }
    void PlayARound() {
        cc->AddCurrency(2e8, CurrencyType::Gold);  // 2e8 + 100 this round: 2 points
        ASSERT_TRUE(upgrades->PurchaseUpgrade(UpgradeType::SpawnLevel));
        ASSERT_TRUE(upgrades->PurchaseUpgrade(UpgradeType::SpawnSpeed));
        ASSERT_TRUE(upgrades->PurchaseUpgrade(UpgradeType::GemChance));
        cc->AddCurrency(300, CurrencyType::Diamonds);
        zones->currentLevel = 6;
        stats->SetStat("zones", 6);
        EnemyManager::Instance(*ctx)->highestDefeated = 180;
        for (auto* s : gm->AllSlots()) s->SetupEmpty(true);
        for (int i = 0; i < 6; ++i) gm->AddMonsterToSlot(gm->mergeSlots[i], 4 + i % 3);
        gm->highestReached = 8;
        ASSERT_FALSE(spirits->allSpirits.empty());
        spirits->allSpirits[0].currentLevel = 2;
        infection->currentLevel = 3;
        d->Step(2);
        // The spawn level's new monster introduced itself: the player closes its card.
        for (int i = 0; i < 5 && !UIManager::Instance(*ctx)->IsScreenClear(); ++i) {
            d->Back();
            d->Step(30);
        }
        ASSERT_TRUE(UIManager::Instance(*ctx)->IsScreenClear());
    }
    int Monsters() const {
        int n = 0;
        for (auto* s : gm->AllSlots()) n += s->State() != TileState::Empty;
        return n;
    }

    GameContext* ctx = nullptr;
    CurrencyController* cc = nullptr;
    GameManager* gm = nullptr;
    UpgradeManager* upgrades = nullptr;
    ZoneManager* zones = nullptr;
    StatTracker* stats = nullptr;
    ForestSpiritManager* spirits = nullptr;
    InfectedGameManager* infection = nullptr;
    PrestigeManager* prestige = nullptr;
    PrestigeSceneParts parts;
};

TEST_F(Prestige, TheWayInShowsOnlyOnceAResetPaysAndTheTopBarShowsTheMultiplier) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    ASSERT_TRUE(parts.icon && parts.screen && parts.confirm);
    EXPECT_FALSE(parts.icon->GetNode().ActiveSelf());
    EXPECT_EQ(prestige->topBarText->text, "x1.00");
    cc->AddCurrency(5e6 - 200, CurrencyType::Gold);  // 100 short of a point this round
    EXPECT_FALSE(parts.icon->GetNode().ActiveSelf());
    cc->AddCurrency(100, CurrencyType::Gold);
    EXPECT_TRUE(parts.icon->GetNode().ActiveSelf());
    cc->AddPrestige(25);
    prestige->Refresh();
    EXPECT_EQ(prestige->topBarText->text, "x1.25");
}

TEST_F(Prestige, TheMultiplierRaisesEveryIncome) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    gm->AddMonsterToSlot(gm->attackSlots[0], 5);
    d->Step(1);
    const double gps = gm->GetTotalGPS(), mult = gm->IncomeMult();
    cc->AddPrestige(100);
    EXPECT_DOUBLE_EQ(gm->GetTotalGPS(), gps * 2);
    EXPECT_DOUBLE_EQ(gm->IncomeMult(), mult * 2);
}

// Prestige also takes the square root of its multiplier off every upgrade price, on the rows too.
TEST_F(Prestige, TheMultipliersRootComesOffEveryPrice) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    EXPECT_EQ(upgrades->CostOf(UpgradeType::SpawnLevel, 0), 2500);
    const double speed = upgrades->CostOf(UpgradeType::SpawnSpeed, 1);
    cc->AddPrestige(300);  // x4 income, prices halved
    upgrades->RefreshAll();
    EXPECT_DOUBLE_EQ(upgrades->CostOf(UpgradeType::SpawnLevel, 0), 1250);
    EXPECT_DOUBLE_EQ(upgrades->CostOf(UpgradeType::SpawnSpeed, 1), speed / 2);
    EXPECT_EQ(upgrades->levelUpgrade.slot->costText->text, "1.25k");
    struct Case {
        double mult, discount;
    };
    for (const Case& c : std::vector<Case>{{1, 1}, {0.5, 1}, {4, 0.5}, {100, 0.1}, {std::nan(""), 1}})
        EXPECT_DOUBLE_EQ(UpgradeManager::PrestigeDiscount(c.mult), c.discount) << c.mult;
}

// Everything a reset keeps stays, everything it takes starts over, through the real card and its
// confirmation, and the saved game says the same after a restart.
TEST_F(Prestige, TheResetThroughTheScreenKeepsWhatItKeepsAndStartsTheRestAgain) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    ASSERT_NO_FATAL_FAILURE(PlayARound());
    const double gems = cc->CurrentDiamonds(), ever = cc->TotalGoldEver();
    const double merges = stats->GetStat("merges"), upgradesStat = stats->GetStat("upgrades");

    ASSERT_TRUE(parts.icon->GetNode().ActiveSelf());
    ASSERT_TRUE(d->Click(&parts.icon->GetNode()));
    d->Step(20);
    ASSERT_TRUE(parts.screen->IsOpen());
    EXPECT_EQ(prestige->toAddText->text, "+2");
    EXPECT_EQ(prestige->heldText->text, "Points held: 0");
    EXPECT_NE(prestige->multText->text.find("x1.00"), std::string::npos);
    EXPECT_NE(prestige->multText->text.find("x1.02"), std::string::npos);
    SceneShot(*ctx, "prestige_screen");

    // The card's button asks first; saying no changes nothing.
    ASSERT_TRUE(d->Click(&parts.reset->GetNode()));
    d->Step(20);
    ASSERT_TRUE(parts.confirm->IsOpen());
    SceneShot(*ctx, "prestige_confirm");
    ASSERT_TRUE(d->Click(&parts.confirmNo->GetNode()));
    d->Step(20);
    EXPECT_FALSE(parts.confirm->IsOpen());
    EXPECT_EQ(cc->timesReset, 0);
    EXPECT_EQ(zones->currentLevel, 6);

    ASSERT_TRUE(d->Click(&parts.reset->GetNode()));
    d->Step(20);
    ASSERT_TRUE(d->Click(&parts.confirmYes->GetNode()));
    d->Step(30);
    EXPECT_FALSE(parts.screen->IsOpen());
    EXPECT_FALSE(parts.confirm->IsOpen());
    EXPECT_TRUE(UIManager::Instance(*ctx)->IsScreenClear());

    auto expectAfter = [&](const std::string& when) {
        SCOPED_TRACE(when);
        // Kept.
        EXPECT_EQ(cc->CurrentPrestige(), 2);
        EXPECT_DOUBLE_EQ(cc->PrestigeMultiplier(), 1.02);
        EXPECT_EQ(cc->CurrentDiamonds(), gems);
        EXPECT_EQ(cc->TotalGoldEver(), ever);
        EXPECT_EQ(spirits->allSpirits[0].currentLevel, 2);
        EXPECT_EQ(infection->currentLevel, 3);
        EXPECT_EQ(gm->highestReached, 8);
        EXPECT_EQ(stats->GetStat("merges"), merges);
        EXPECT_EQ(stats->GetStat("upgrades"), upgradesStat);
        EXPECT_EQ(stats->GetStat("zones"), 6);
        EXPECT_EQ(stats->GetStat("resets"), 1);
        EXPECT_EQ(cc->timesReset, 1);
        // Lost.
        EXPECT_LE(cc->CurrentGold(), 60);  // 50, and maybe a first coin of the new round
        for (UpgradeType t : {UpgradeType::SpawnLevel, UpgradeType::SpawnSpeed, UpgradeType::GemChance,
                              UpgradeType::DoubleSpawn, UpgradeType::SpawnHigher})
            EXPECT_EQ(upgrades->GetUpgrade(t).currentLevel, 0) << static_cast<int>(t);
        EXPECT_EQ(gm->CurrentStartIndex(), 0);
        EXPECT_FLOAT_EQ(gm->maxSpawnTime, 6);
        EXPECT_EQ(zones->currentLevel, 0);
        EXPECT_EQ(EnemyManager::Instance(*ctx)->highestDefeated, 0);
        for (auto* s : gm->attackSlots) EXPECT_EQ(s->State(), TileState::Empty);
        for (int i = 0; i < GameManager::kStartingMonsters; ++i) {
            ASSERT_TRUE(gm->mergeSlots[i]->IsActive()) << i;
            EXPECT_EQ(gm->mergeSlots[i]->ItemIndex(), 0) << i;
        }
    };
    expectAfter("just after the reset");
    // The new hunters are a new game's, sized to the new board, not to the monsters given up.
    for (HunterSlot* h : EnemyManager::Instance(*ctx)->slots)
        if (h->IsAlive()) {
            EXPECT_LE(h->maxHealth, EnemyManager::GetHealthAtLevel(*ctx, 0) * 2);
        }
    EXPECT_EQ(Monsters(), GameManager::kStartingMonsters);
    EXPECT_EQ(prestige->topBarText->text, "x1.02");
    EXPECT_FALSE(parts.icon->GetNode().ActiveSelf());

    // Saved at once: a game killed now comes back in the new round.
    d.reset();
    ASSERT_NO_FATAL_FAILURE(Boot());
    expectAfter("after a restart");
}

// The reset's save is the one moment the new round reaches the disk: a game killed at any instant
// of it loads whole, either as it stood before the reset or as it stands after, never a mix.
TEST_F(Prestige, AKillDuringTheResetLeavesTheGameBeforeOrAfterIt) {
    // How long a reset with its save takes here, to aim the kills inside it.
    ASSERT_NO_FATAL_FAILURE(Boot());
    ASSERT_NO_FATAL_FAILURE(PlayARound());
    ASSERT_TRUE(SaveManager::Instance(*ctx)->Save());
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(prestige->Reset());
    const auto spent =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
    const int window = static_cast<int>(std::max<int64_t>(200, spent.count() * 3 / 2));
    d.reset();

    const std::string path = folder + "/" + SaveManager::kFileName;
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pause(0, window);
    int before = 0, after = 0;
    constexpr int kRounds = 12;
    for (int round = 0; round < kRounds; ++round) {
        std::error_code ec;
        std::filesystem::remove_all(folder + "/Monster1", ec);
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        std::fflush(nullptr);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            Boot();
            PlayARound();
            if (::testing::Test::HasFatalFailure() || !SaveManager::Instance(*ctx)->Save()) _exit(3);
            const char go = 1;
            if (::write(fds[1], &go, 1) != 1) _exit(4);
            prestige->Reset();
            for (;;) ::pause();  // killed here at the latest
        }
        ::close(fds[1]);
        char go = 0;
        ASSERT_EQ(::read(fds[0], &go, 1), 1) << "round " << round << ": the game never got ready";
        ::close(fds[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(pause(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": " << status;

        SaveLoadResult r = SaveFile(path).Load();
        ASSERT_NE(r.source, SaveSource::None) << "round " << round;
        ASSERT_FALSE(r.damaged) << "round " << round;
        auto num = [&](const std::string& key) {
            const auto& v = r.entries.at(key);
            return std::holds_alternative<int32_t>(v) ? static_cast<double>(std::get<int32_t>(v))
                                                      : std::get<double>(v);
        };
        const bool isAfter = num("timesReset") == 1;
        (isAfter ? after : before) += 1;
        SCOPED_TRACE("round " + std::to_string(round) + (isAfter ? ", after" : ", before"));
        EXPECT_EQ(num("prestige"), isAfter ? 2 : 0);
        EXPECT_EQ(num("zone"), isAfter ? 0 : 6);
        EXPECT_EQ(num("highestDefeated"), isAfter ? 0 : 180);
        EXPECT_EQ(num(GameManager::TagForWorld("speedLevel")), isAfter ? 0 : 1);
        EXPECT_EQ(num("stat_resets"), isAfter ? 1 : 0);
        if (isAfter) {
            EXPECT_EQ(num("gold"), 50);
        } else {
            EXPECT_GT(num("gold"), 1e6);
        }
        EXPECT_EQ(num("diamonds"), 310);
    }
    // Where the kills fell depends on the machine's timing; the counts are kept with the result.
    RecordProperty("killsBeforeTheSave", before);
    RecordProperty("killsAfterTheSave", after);
    // The last one's game starts and plays.
    ASSERT_NO_FATAL_FAILURE(Boot());
    d->Advance(5);
    EXPECT_EQ(sink->Count(LogLevel::Error), 0u);
}

// The book at the end of the catalogue: the late monsters each drawn in their own figure, and the
// last one marked as the end, both on its card and on its tile.
TEST_F(Prestige, TheBooksLatePagesShowEveryLateMonsterAndMarkTheLast) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    const int last = gm->MaxIndex();
    ASSERT_GE(last, 63);
    gm->highestReached = last;
    for (auto* s : gm->AllSlots()) s->SetupEmpty(true);
    gm->AddMonsterToSlot(gm->mergeSlots[0], last);
    gm->AddMonsterToSlot(gm->mergeSlots[1], last - 1);
    d->Step(2);
    EXPECT_TRUE(gm->mergeSlots[0]->lastLevelMark->ActiveInHierarchy());
    EXPECT_FALSE(gm->mergeSlots[1]->lastLevelMark->ActiveInHierarchy());

    Node* book = ctx->GetScene().Root().Find("Canvas/BottomBar/collection");
    ASSERT_NE(book, nullptr);
    ASSERT_TRUE(d->Click(book));
    d->Step(30);
    auto* lib = ObjectFinder::FindFirst<MonsterLibrary>(*ctx);
    ASSERT_TRUE(lib && lib->screen->IsOpen());
    ASSERT_EQ(lib->Entries(), last + 1);
    // A page a shot from the 33rd monster on, two to a row and about four rows to a page.
    const float rows = (lib->Entries() + 1) / 2.0f, perPage = 3.5f;
    for (int first = 32; first <= last; first += 8) {
        const float pos = std::max(0.0f, 1 - (first / 2) / (rows - perPage));
        lib->libraryScroller->SetNormalizedPosition(pos);
        d->Step(10);
        SceneShot(*ctx, "book_from_" + std::to_string(first + 1));
    }
    lib->libraryScroller->SetNormalizedPosition(0);
    d->Step(10);
    SceneShot(*ctx, "book_end");
    for (int i = 32; i <= last; ++i) {
        EXPECT_FALSE(lib->slots[i]->Locked()) << i;
        EXPECT_EQ(lib->slots[i]->nameText->text.find("MAX") != std::string::npos, i == last) << i;
    }
    EXPECT_TRUE(lib->slots[last]->monsterAvatar->GetNode().ActiveInHierarchy());
}

}  // namespace
}  // namespace lk
