#pragma once

namespace lk {

// What the vault and the daily reward handed out this run, for the summary line.
struct RetentionStatics {
    int dailyClaims = 0;  // daily rewards claimed
    int vaultClaims = 0;  // claim-alls and ten-gem takes of the vault
    int vaultGemsPaid = 0;
};

}  // namespace lk
