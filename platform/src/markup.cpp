/*
 * Keeps an XML document with two cursors: one current top-level element, and one current child
 * inside it. AddElem and FindElem move the element cursor and reset the child cursor. AddChildElem
 * and FindChildElem then work under that element, so one of the first two has to run before them.
 * SetDoc parses text in, GetDoc writes the document out with CR LF line ends, and GetChildData
 * reads the text of the current child.
 */
#include "platform/markup.h"

#include <pugixml.hpp>

namespace platform {

struct CMarkup::Impl {
    pugi::xml_document doc;
    pugi::xml_node element; // current top-level element
    pugi::xml_node child;   // current child; empty: before the first child
};

CMarkup::CMarkup() : impl_(std::make_unique<Impl>()) {}

CMarkup::~CMarkup() = default;

void CMarkup::Clear() {
    impl_->doc.reset();
    impl_->element = {};
    impl_->child = {};
}

bool CMarkup::AddElem(std::string_view name) {
    if (name.empty()) {
        return false;
    }
    // Each added element is a new root-level node, so repeated AddElem calls give several
    // top-level elements side by side.
    pugi::xml_node node = impl_->doc.append_child(std::string(name).c_str());
    if (!node) {
        return false;
    }
    impl_->element = node;
    impl_->child = {};
    return true;
}

bool CMarkup::AddChildElem(std::string_view name, std::string_view text) {
    // Fails without a current element, so AddElem or FindElem has to come first.
    if (!impl_->element || name.empty()) {
        return false;
    }
    pugi::xml_node node = impl_->element.append_child(std::string(name).c_str());
    if (!node) {
        return false;
    }
    // Empty text adds no text node, so the child prints as an empty element.
    if (!text.empty()) {
        node.append_child(pugi::node_pcdata).set_value(std::string(text).c_str());
    }
    impl_->child = node;
    return true;
}

namespace {

struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override {
        out.append(static_cast<const char*>(data), size);
    }
};

} // namespace

std::string CMarkup::GetDoc() const {
    StringWriter writer;
    // Raw output: the serialiser's own newlines become CR LF below; children are never
    // indented, and a text child stays on its element's line.
    for (pugi::xml_node top = impl_->doc.first_child(); top; top = top.next_sibling()) {
        StringWriter one;
        // Only an element whose first child is an element is spread over lines, with each child
        // printed raw on a line of its own between the opening and closing tags. An element
        // holding text, or nothing, prints on one line.
        if (top.first_child() && top.first_child().type() == pugi::node_element) {
            writer.out += "<" + std::string(top.name()) + ">\r\n";
            for (pugi::xml_node c = top.first_child(); c; c = c.next_sibling()) {
                StringWriter line;
                c.print(line, "", pugi::format_raw, pugi::encoding_utf8);
                writer.out += line.out + "\r\n";
            }
            writer.out += "</" + std::string(top.name()) + ">\r\n";
        } else {
            top.print(one, "", pugi::format_raw, pugi::encoding_utf8);
            writer.out += one.out + "\r\n";
        }
    }
    return writer.out;
}

bool CMarkup::SetDoc(std::string_view text) {
    // Clear runs before parsing, so a failed parse leaves an empty document with no cursors rather
    // than the previous one.
    Clear();
    const pugi::xml_parse_result result =
        impl_->doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!result) {
        impl_->doc.reset();
        return false;
    }
    return true;
}

bool CMarkup::FindElem(std::string_view name) {
    for (pugi::xml_node node = impl_->doc.first_child(); node; node = node.next_sibling()) {
        // An empty name matches the first top-level element.
        if (node.type() == pugi::node_element && (name.empty() || name == node.name())) {
            impl_->element = node;
            impl_->child = {};
            return true;
        }
    }
    return false;
}

void CMarkup::ResetChildPos() {
    impl_->child = {};
}

bool CMarkup::FindChildElem(std::string_view name) {
    if (!impl_->element) {
        return false;
    }
    // The search resumes after the current child, so repeated calls with one name step through
    // same-named children in order; ResetChildPos starts again from the first.
    pugi::xml_node node = impl_->child ? impl_->child.next_sibling() : impl_->element.first_child();
    for (; node; node = node.next_sibling()) {
        if (node.type() == pugi::node_element && name == node.name()) {
            impl_->child = node;
            return true;
        }
    }
    return false;
}

std::string CMarkup::GetChildData() const {
    return impl_->child ? std::string(impl_->child.child_value()) : std::string();
}

} // namespace platform
