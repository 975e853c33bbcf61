#pragma once
#include "engine/scene/Node.h"
#include "game/rewards/ChestData.h"
#include "game/rewards/DailyReward.h"
#include "game/rewards/DailyScene.h"
#include "game/rewards/Vault.h"
#include "game/rewards/VaultScene.h"
#include "tests/scene/BoardFixture.h"

namespace lk {

// The whole game, then the vault and the daily reward built on top as the game builds them,
// each starting a new game the way the save manager would.
class RetentionFixture : public BoardFixture {
  protected:
    void SetUp() override {
        BoardFixture::SetUp();
        Node* managers = d.Find("Managers");
        Node* canvas = d.Find("Canvas");
        Node* screens = d.Find("Canvas/Screens");
        ASSERT_TRUE(managers && canvas && screens);
        vaultParts = BuildVault(d.Ctx(), {managers, screens, canvas});
        DailyContent content;
        std::string error;
        ASSERT_TRUE(LoadDailyContent(LAIRKEEP_CONTENT_DIR, 3, content, error)) << error;
        dailyParts = BuildDaily(d.Ctx(), {managers, screens, canvas}, content);
        vault = vaultParts.vault;
        daily = dailyParts.daily;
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
