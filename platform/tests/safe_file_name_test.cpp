// File names built from outside data stay inside their folder.
#include "platform/path_text.h"

#include <gtest/gtest.h>

namespace {

// Each case pairs a raw name with its expected result: separators, wildcards, quotes, pipes and
// newlines vanish, while dots, spaces, dashes and UTF-8 bytes stay.
TEST(SafeFileName, KeepsOnlyHarmlessCharacters) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"Tolvane_12_345_AuditReport_ 5-03-2011_ 9. 7. 3.txt",
         "Tolvane_12_345_AuditReport_ 5-03-2011_ 9. 7. 3.txt"},
        {"../../etc/passwd", "....etcpasswd"},
        {"a/b\\c:d*e?f\"g<h>i|j\nk", "abcdefghijk"},
        {"..", ""},
        {"Rapport\xC3\xA9", "Rapport\xC3\xA9"},
    };
    for (const auto& c : cases) {
        // Streaming the input names the failing case.
        EXPECT_EQ(platform::SafeFileName(c.in), c.out) << c.in;
    }
}

} // namespace
