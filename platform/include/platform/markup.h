// A small XML document kit for the settings files: build a document element by element and
// get its text, or take a text and walk it element by element. Only the operations those
// files need; element names are compared exactly. No Qt.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace platform {

class CMarkup {
public:
    CMarkup();
    ~CMarkup();
    CMarkup(const CMarkup&) = delete;
    CMarkup& operator=(const CMarkup&) = delete;

    // ---- Writing ----

    // Starts an empty document.
    void Clear();
    // Adds a top-level element (empty) and makes it the current one.
    bool AddElem(std::string_view name);
    // Adds a child of the current top-level element with its text.
    bool AddChildElem(std::string_view name, std::string_view text);
    // The document as text: each element on its own line ending in CR LF, no declaration,
    // no indent, no byte-order mark.
    std::string GetDoc() const;

    // ---- Reading ----

    // Parses `text` as the document; false (and an empty document) when it is not XML.
    bool SetDoc(std::string_view text);
    // Finds the first top-level element (any name when `name` is empty); it becomes the
    // current element and the child position goes back to before its first child.
    bool FindElem(std::string_view name = {});
    // Moves the child position back to before the first child of the current element.
    void ResetChildPos();
    // Finds the next child of the current element named exactly `name`, after the child
    // position; it becomes the current child.
    bool FindChildElem(std::string_view name);
    // The text of the current child (empty when there is none).
    std::string GetChildData() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
