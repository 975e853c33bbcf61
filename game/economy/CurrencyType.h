#pragma once

namespace lk {

enum class CurrencyType { Gold = 0, Diamonds = 1, Vault = 2 };

}  // namespace lk
