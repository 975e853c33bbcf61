#pragma once
#include "engine/scene/Node.h"
#include "game/rewards/DailyReward.h"
#include "game/rewards/DailyScene.h"
#include "game/rewards/Vault.h"
#include "game/rewards/VaultScene.h"
#include "tests/scene/BoardFixture.h"

namespace lk {

// The whole game with its own vault and daily reward, each started as a new game the way the
// save manager starts them.
class RetentionFixture : public BoardFixture {
  protected:
    void SetUp() override {
        BoardFixture::SetUp();
        vaultParts = d.Ctx().Statics<VaultSceneParts>();
        dailyParts = d.Ctx().Statics<DailySceneParts>();
        vault = vaultParts.vault;
        daily = dailyParts.daily;
        ASSERT_NE(vault, nullptr) << "the game builds its vault";
        ASSERT_NE(daily, nullptr) << "and its calendar";
        vault->LoadDefault();
        daily->LoadDefault();
        d.Step(2);
    }
    VaultSceneParts vaultParts;
    DailySceneParts dailyParts;
    Vault* vault = nullptr;
    DailyReward* daily = nullptr;
};

}  // namespace lk
