/*
 * Replaces placeholder tags in report text, and can HTML-escape the value first.
 */
#include "pluginsupport/ReportGenerator.h"

bool CReportGenerator::ReplaceTag(std::string& text, std::string tag, std::string value) {
    // An empty tag would match at every position.
    if (tag.empty()) {
        return false;
    }
    bool replaced = false;
    std::size_t pos = 0;
    while ((pos = text.find(tag, pos)) != std::string::npos) {
        text.replace(pos, tag.size(), value);
        // The search resumes after the inserted value, so a value that contains the tag is not
        // expanded again.
        pos += value.size();
        replaced = true;
    }
    return replaced;
}

bool CReportGenerator::ReplaceTagEscaped(std::string& text, std::string tag,
                                         std::string_view value) {
    return ReplaceTag(text, std::move(tag), HtmlEscape(value));
}

// Escapes the five HTML-significant characters, so an inserted value cannot open a tag or end an
// attribute.
std::string HtmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}
