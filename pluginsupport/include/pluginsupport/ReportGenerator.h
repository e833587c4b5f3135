// Fills HTML report templates: placeholders are plain substrings of the template that are
// replaced by labels and values.
#pragma once

#include <string>
#include <string_view>

class CReportGenerator {
public:
    virtual ~CReportGenerator() = default;

    // Replaces every occurrence of `tag` in `text` by `value`, matching case exactly and
    // resuming the search behind each inserted value (so the value is never searched again).
    // True when at least one occurrence was replaced; false (text unchanged) otherwise, also
    // for an empty tag.
    bool ReplaceTag(std::string& text, std::string tag, std::string value);

    // ReplaceTag with the value HTML-escaped: the form for every text that comes from a device,
    // a file or the user.
    bool ReplaceTagEscaped(std::string& text, std::string tag, std::string_view value);
};

// The text with &, <, >, " and ' written as character references, so that it shows as
// written inside HTML element content and attribute values.
std::string HtmlEscape(std::string_view text);
