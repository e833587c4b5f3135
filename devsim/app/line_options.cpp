/*
 * Parses one devsim port argument, COMn=SIMULATOR[:OPTION,...], into a PortRequest. The port name
 * is checked first, then the simulator is looked up in the table. Each comma-separated option is
 * then matched against the line faults every simulator takes, and only after that against the
 * blank-separated key list of that simulator's own options. Numeric options are range-checked, and
 * the first bad one ends parsing with a message left in `error`. The split gap default and the
 * rule that replug needs unplug are applied only after every option is read.
 */
#include "line_options.h"

#include <charconv>
#include <set>
#include <string_view>

namespace devsim {
namespace {

// "COM" and a number from 1, as the ports folder names them.
bool IsComName(std::string_view name) {
    // The name must be 4 to 9 characters, so the number has 1 to 6 digits and no leading zero.
    // "COM0" and "COM03" are refused.
    if (name.size() < 4 || name.size() > 9 || name.substr(0, 3) != "COM" || name[3] == '0') {
        return false;
    }
    for (char c : name.substr(3)) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// The whole text must be a decimal number no larger than `largest`. "12ms", "", "-1" and a value
// overflowing 32 bits all give nullopt.
std::optional<std::uint32_t> Number(std::string_view text, std::uint32_t largest) {
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() || value > largest) {
        return std::nullopt;
    }
    return value;
}

// Splits at single blanks and skips the empty piece a leading or doubled blank leaves, so "a  b"
// gives {a, b}. The views point into `text`, which here is the table's own string.
std::set<std::string_view> Words(std::string_view text) {
    std::set<std::string_view> words;
    while (!text.empty()) {
        const std::size_t blank = text.find(' ');
        if (blank != 0) {
            words.insert(text.substr(0, blank));
        }
        if (blank == std::string_view::npos) {
            break;
        }
        text.remove_prefix(blank + 1);
    }
    return words;
}

constexpr std::uint32_t kLongestMs = 3600000;

} // namespace

const char* LineOptionsHelp() {
    return "  silent             answers nothing (until 'answer COMn' on standard input)\n"
           "  delay=MS           waits MS ms before each reply\n"
           "  split=N            sends each reply in pieces of N bytes ...\n"
           "  gap=MS             ... MS ms apart (default 2, a USB adapter's packet gap)\n"
           "  badcrc[=N]         spoils the last byte (checksum, CRC) of every N-th reply\n"
           "                     (default every reply)\n"
           "  short=N            drops the last N bytes of every reply\n"
           "  pace               delivers replies at the line speed the program set\n"
           "  unplug-after=MS    unplugs the port MS ms after the start ...\n"
           "  replug-after=MS    ... and plugs it in again MS ms later\n";
}

std::optional<PortRequest> ParsePortRequest(const std::string& argument, std::string& error) {
    const std::size_t eq = argument.find('=');
    if (eq == std::string::npos) {
        error = "\"" + argument + "\" is not COMn=SIMULATOR";
        return std::nullopt;
    }
    PortRequest request;
    request.comName = argument.substr(0, eq);
    if (!IsComName(request.comName)) {
        error = "\"" + request.comName + "\" is not a port name such as COM3";
        return std::nullopt;
    }
    const std::string rest = argument.substr(eq + 1);
    // Without a colon, `colon` is npos, so the whole rest becomes the simulator name and the
    // return below is taken.
    const std::size_t colon = rest.find(':');
    const std::string name = rest.substr(0, colon);
    request.simulator = FindSimulator(name);
    if (request.simulator == nullptr) {
        error = "no simulator named \"" + name + "\" (devsim --list)";
        return std::nullopt;
    }
    if (colon == std::string::npos) {
        return request;
    }
    const std::set<std::string_view> own = Words(request.simulator->options);
    // Records an explicit gap so that the split default at the end leaves it alone, even for
    // gap=0.
    bool gapGiven = false;
    std::string_view options(rest);
    options.remove_prefix(colon + 1);
    while (true) {
        const std::size_t comma = options.find(',');
        const std::string_view option = options.substr(0, comma);
        const std::size_t is = option.find('=');
        const std::string_view key = option.substr(0, is);
        const bool hasValue = is != std::string_view::npos;
        const std::string_view value = hasValue ? option.substr(is + 1) : std::string_view();
        // Sets `error` but leaves returning to the caller. This lets badcrc, split and short
        // replace the message with a sharper one.
        const auto number = [&](std::uint32_t largest) {
            const std::optional<std::uint32_t> n = Number(value, largest);
            if (!n) {
                error = "option \"" + std::string(option) + "\" needs a number";
            }
            return n;
        };
        // These two are flags, so "silent=1" falls through to the own-option check and is refused
        // unless the simulator lists silent.
        if (key == "silent" && !hasValue) {
            request.faults.silent = true;
        } else if (key == "pace" && !hasValue) {
            request.faults.atLineSpeed = true;
        } else if (key == "badcrc") {
            // A bare badcrc counts as every 1st reply, and badcrc=3 spoils every third. badcrc=0
            // is refused.
            const auto n = hasValue ? number(1000000) : std::optional<std::uint32_t>(1);
            if (!n || *n == 0) {
                error = "option \"" + std::string(option) + "\" needs a number from 1";
                return std::nullopt;
            }
            request.faults.spoilLastEvery = *n;
        } else if (key == "delay" || key == "gap" || key == "unplug-after" ||
                   key == "replug-after") {
            const auto n = number(kLongestMs);
            if (!n) {
                return std::nullopt;
            }
            if (key == "delay") {
                request.faults.delayMs = *n;
            } else if (key == "gap") {
                request.faults.splitGapMs = *n;
                gapGiven = true;
            } else if (key == "unplug-after") {
                request.unplugAfterMs = *n;
            } else {
                request.replugAfterMs = *n;
            }
        } else if (key == "split" || key == "short") {
            const auto n = number(65536);
            // split=0 is refused because a piece needs at least one byte; short=0 is accepted.
            if (!n || (key == "split" && *n == 0)) {
                error = "option \"" + std::string(option) + "\" needs a number from 1";
                return std::nullopt;
            }
            (key == "split" ? request.faults.splitEvery : request.faults.shortenBy) = *n;
        } else if (hasValue && own.count(key) != 0) {
            request.own[std::string(key)] = std::string(value);
        } else {
            error = "\"" + std::string(option) + "\" is no option of " + name +
                    " (devsim --help lists them)";
            return std::nullopt;
        }
        if (comma == std::string_view::npos) {
            break;
        }
        options.remove_prefix(comma + 1);
    }
    // Split alone gets a 2 ms gap: split=3 sends pieces of 3 bytes 2 ms apart, while split=3,gap=0
    // keeps 0.
    if (request.faults.splitEvery != 0 && !gapGiven) {
        request.faults.splitGapMs = 2;
    }
    // replug-after counts from the unplug moment, so without unplug-after it has nothing to count
    // from.
    if (request.replugAfterMs && !request.unplugAfterMs) {
        error = "replug-after needs unplug-after";
        return std::nullopt;
    }
    return request;
}

} // namespace devsim
