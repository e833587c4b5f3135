/*
 * Loads a template as one searchable piece with "\n" line ends. Each replaced placeholder splits
 * its piece around the inserted value, so values stay apart from the text still to be searched.
 * Save writes the joined pieces with CR LF ends. Load clears earlier pieces, and Save fails unless
 * SetOutputPath has given a non-empty path.
 */
#include "files/HtmlTemplate.h"

#include <fcntl.h>

#include "platform/whole_file.h"

#include "pluginsupport/ReportGenerator.h"

namespace cambiora {

namespace {

// Templates are small; a larger file is not taken for one.
constexpr std::uint64_t kMaxTemplateSize = 16 * 1024 * 1024;

} // namespace

bool CHtmlTemplate::Load(const std::string& path) {
    // Cleared first, so a failed load leaves an empty template.
    pieces_.clear();
    // Installed beside the plug-in; a link there is the installer's.
    if (!input_.Open(path, O_RDONLY, platform::LinkRule::Follow)) {
        return false;
    }
    platform::WholeFileResult read = platform::ReadWholeFd(input_.Fd(), kMaxTemplateSize);
    if (!read.bytes) {
        return false;
    }
    const std::string raw = std::move(*read.bytes);
    std::string text;
    text.reserve(raw.size() + 1);
    std::size_t pos = 0;
    while (pos < raw.size()) {
        std::size_t end = raw.find('\n', pos);
        // For a last line without its end, end + 1 wraps to 0 here and is replaced just below.
        std::size_t next = end + 1;
        if (end == std::string::npos) {
            end = raw.size(); // a last line without its end gets one
            next = end;
        } else if (end > pos && raw[end - 1] == '\r') {
            --end;
        }
        text.append(raw, pos, end - pos);
        text += '\n';
        pos = next;
    }
    pieces_.push_back(Piece{std::move(text), false});
    return true;
}

bool CHtmlTemplate::SetOutputPath(std::string path) {
    outputPath_ = std::move(path);
    return true;
}

bool CHtmlTemplate::Save() {
    std::string out;
    for (const Piece& p : pieces_) {
        for (const char c : p.text) {
            if (c == '\n') {
                out += '\r';
            }
            out += c;
        }
    }
    // An empty output path fails without writing anything.
    return !outputPath_.empty() && WriteFileExclusive(outputPath_, out.data(), out.size()).written;
}

bool CHtmlTemplate::Replace(std::string_view tag, std::string_view value, bool all) {
    // An empty tag would be found at 0 in every piece, so with `all` the loop would never end.
    if (tag.empty()) {
        return false;
    }
    bool replaced = false;
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        if (pieces_[i].inserted) {
            continue;
        }
        const std::size_t at = pieces_[i].text.find(tag);
        if (at == std::string::npos) {
            continue;
        }
        // before | value | after: the search goes on in `after`, the next piece.
        std::string after = pieces_[i].text.substr(at + tag.size());
        pieces_[i].text.resize(at);
        // Example: "<p>#A# #A#</p>" with tag "#A#", value "x" and `all` becomes "<p>", "x", "
        // #A#</p>", then " ", "x", "</p>", and Text gives "<p>x x</p>".
        pieces_.insert(pieces_.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                       {Piece{std::string(value), true}, Piece{std::move(after), false}});
        replaced = true;
        if (!all) {
            break;
        }
        ++i; // skip the value just inserted
    }
    return replaced;
}

bool CHtmlTemplate::ReplaceWithString(std::uint32_t stringId, std::string_view tag, bool all) {
    // Without a lookup the tag is replaced by an empty text.
    return Replace(tag, HtmlEscape(texts_ ? texts_(stringId) : std::string()), all);
}

std::string CHtmlTemplate::Text() const {
    std::string text;
    for (const Piece& p : pieces_) {
        text += p.text;
    }
    return text;
}

} // namespace cambiora
