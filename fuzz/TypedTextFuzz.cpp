// Every text a player types, fed any bytes: the text field's edits (typing, pasting, moving,
// selecting, deleting, in any order, under a character limit) and the redeem code the field's
// text becomes. The field's text must stay valid UTF-8 without control characters, within its
// limit, with the caret and selection on character boundaries; a code must fold and hash without
// crashing or hanging, and never match a code it is not.
#include "engine/ui/RichText.h"
#include "engine/ui/TextEditing.h"
#include "game/rewards/CodeData.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace lk;

[[noreturn]] void Fail(const char* what, const std::string& text) {
    std::fprintf(stderr, "typed_text: %s: \"%s\"\n", what, text.c_str());
    std::abort();
}

bool OnBoundary(const std::string& s, size_t at) {
    return at == 0 || at == s.size() || (at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) != 0x80);
}

void Check(const TextEditing& e) {
    if (e.caret > e.text.size() || e.anchor > e.text.size()) Fail("caret past the end", e.text);
    if (!OnBoundary(e.text, e.caret) || !OnBoundary(e.text, e.anchor))
        Fail("caret inside a character", e.text);
    if (TextEditing::Clean(e.text) != e.text) Fail("text not clean", e.text);
    if (e.characterLimit > 0 && RichText::CodePointCount(e.text) > e.characterLimit)
        Fail("past the limit", e.text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    TextEditing e;
    e.characterLimit = data[0] % 40;  // 0: no limit
    // Bytes below 16 are commands; a run of other bytes is typed (or pasted) as it comes.
    std::string run;
    auto flush = [&] {
        if (!run.empty()) e.Insert(run);
        run.clear();
        Check(e);
    };
    for (size_t i = 1; i < size; ++i) {
        const uint8_t b = data[i];
        if (b >= 16) {
            run += static_cast<char>(b);
            continue;
        }
        flush();
        switch (b) {
            case 0:
                e.Backspace();
                break;
            case 1:
                e.Delete();
                break;
            case 2:
                e.Left(false);
                break;
            case 3:
                e.Right(false);
                break;
            case 4:
                e.Left(true);
                break;
            case 5:
                e.Right(true);
                break;
            case 6:
                e.Home(b & 1);
                break;
            case 7:
                e.End(true);
                break;
            case 8:
                e.SelectAll();
                break;
            case 9:
                e.DeleteSelection();
                break;
            case 10:
                e.PlaceCaret(i % (e.text.size() + 2), i & 1);
                break;
            case 11:
                e.Insert(e.SelectedText());
                break;  // copy and paste
            default:
                if (e.text.size() < 4096) e.SetText(e.text + e.text);  // a paste of it all, kept small
                break;
        }
        Check(e);
    }
    flush();
    // What the field holds is submitted as a code.
    const std::string folded = FoldCode(e.text);
    if (FoldCode(folded) != folded) Fail("folding twice changes the code", e.text);
    const std::string hash = HashCode("fuzz-salt", folded, 1);
    if (hash.size() != 64) Fail("a digest not 64 digits", e.text);
    if (folded != "lair test" && hash == HashCode("fuzz-salt", "lair test", 1)) Fail("a false match", e.text);
    return 0;
}
