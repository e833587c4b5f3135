// An HTML report template in memory: placeholder words are replaced, in the order the report
// builder asks, by values and texts, and the result is saved as the report. Placeholders are
// found by a plain, case-sensitive search at their first remaining occurrence; what one
// replacement inserts is never searched by a later one, so a value that happens to spell a
// placeholder stays as it is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/ExclusiveFile.h"
#include "model/KGTexts.h"

namespace cambiora {

class CHtmlTemplate {
public:
    explicit CHtmlTemplate(TextLookup texts = BuiltInLookup()) : texts_(std::move(texts)) {}

    // Reads the template (exclusively; the file stays open while the object lives), each line
    // followed by "\n" whatever its end was. False when it cannot be opened or read.
    bool Load(const std::string& path);
    bool SetOutputPath(std::string path);
    // Writes the text to the output path, every "\n" as CR LF, whole or not at all.
    bool Save();

    // Replaces the first remaining occurrence of `tag` (every one when `all`) by `value`,
    // inserted as it is. True when one was replaced.
    bool Replace(std::string_view tag, std::string_view value, bool all);
    // Replace with the text `stringId`, HTML-escaped (empty when the id has no text).
    bool ReplaceWithString(std::uint32_t stringId, std::string_view tag, bool all);

    // The text as it stands, with "\n" line ends.
    std::string Text() const;

private:
    struct Piece {
        std::string text;
        bool inserted; // a replacement's value: never searched
    };

    TextLookup texts_;
    CExclusiveFile input_;
    std::string outputPath_;
    std::vector<Piece> pieces_;
};

} // namespace cambiora
