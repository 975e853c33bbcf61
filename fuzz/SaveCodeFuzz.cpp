// The reader of pasted save codes, fed any text. A code it refuses must say why and carry nothing;
// one it takes must carry a save that reads, whose code reads back to the very same save.
#include "persistence/SaveCodec.h"
#include "persistence/SaveTransfer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace lk;

void Fail(const char* what) {
    std::fprintf(stderr, "save code: %s\n", what);
    std::abort();
}

void Check(const std::string& text) {
    const SaveCodeRead read = SaveTransfer::Decode(text);
    if (!read.ok) {
        if (read.message.empty()) Fail("a refused code gave no reason");
        if (!read.saveText.empty() || !read.entries.empty()) Fail("a refused code still carried a save");
        return;
    }
    SaveDictionary entries;
    std::string why;
    if (!SaveCodec::Decode(read.saveText, entries, why)) Fail("a code that was taken holds no save");
    if (entries != read.entries) Fail("the entries differ from the save the code holds");
    const SaveCodeRead again = SaveTransfer::Decode(SaveTransfer::Encode(read.saveText));
    if (!again.ok || again.saveText != read.saveText) Fail("a save's own code does not read back to it");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Check(text);
    // The fuzzer's bytes as the save inside a code, so that changes reach past the checksum.
    const std::string code = SaveTransfer::Encode(text);
    if (!code.empty()) Check(code);
    return 0;
}
