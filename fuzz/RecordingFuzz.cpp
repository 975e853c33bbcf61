// The reader of recordings (--replay and the problem reports), fed any bytes. A file it refuses
// must say why and hold nothing; one it reads must write back to a text that reads the same.
#include "app/RecordingFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace lk;

void Fail(const char* what) {
    std::fprintf(stderr, "recording: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Recording r;
    std::string why;
    if (!ReadRecording(text, r, why)) {
        if (why.empty()) Fail("a refused recording gave no reason");
        if (!r.events.empty() || !r.save.empty()) Fail("a refused recording still held events");
        return 0;
    }
    const std::string again = WriteRecording(r);
    Recording back;
    if (!ReadRecording(again, back, why)) Fail("a recording written back does not read");
    if (WriteRecording(back) != again) Fail("a recording written twice gave two texts");
    if (back.events.size() != r.events.size() || back.frames != r.frames || back.save != r.save)
        Fail("a recording written back lost something");
    return 0;
}
