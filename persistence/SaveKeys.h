#pragma once
#include "persistence/SaveData.h"

#include <string>
#include <vector>

namespace lk {

// The kind a key is stored as; a date is a string in the date-time text.
enum class SaveKind { Int, Bool, Double, String, Date };

// One entry of the index of every key the save file holds.
struct SaveKeyInfo {
    // The key, where "#" stands for a decimal number (a world, spirit or slot index) and a final
    // "*" for any non-empty rest (an achievement or statistic id).
    const char* pattern;
    SaveKind kind;
    const char* owner;
    bool written = true;  // false: only ever read, from files of earlier versions
};

// Every key of the save file, by owner. Keys are unique across managers.
const std::vector<SaveKeyInfo>& SaveKeyIndex();
// The index entry a key falls under, or null when the index does not know it.
const SaveKeyInfo* FindSaveKey(const std::string& key);
bool SaveKeyMatches(const char* pattern, const std::string& key);
// Whether a value is of the kind the index gives its key.
bool IsOfKind(const SaveValue& value, SaveKind kind);
const char* SaveKindText(SaveKind kind);

}  // namespace lk
