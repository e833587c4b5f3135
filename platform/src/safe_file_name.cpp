/*
 * Keeps ASCII letters, digits, '-', '_', '.', space and every byte from 0x80 up, and drops every
 * other character. A result made only of dots, such as "..", becomes empty.
 */
#include "platform/path_text.h"

namespace platform {

std::string SafeFileName(const std::string& name) {
    std::string kept;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        const bool ascii = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') ||
                           (u >= 'a' && u <= 'z') || u == '-' || u == '_' || u == '.' || u == ' ';
        if (ascii || u >= 0x80) {
            kept.push_back(c);
        }
    }
    if (kept.find_first_not_of('.') == std::string::npos) {
        kept.clear();
    }
    return kept;
}

} // namespace platform
