// The attempts of one request that changes a slave, for a plug-in that sends it only to the
// slave its command is for. The library repeats a request that got no answer by itself, to
// whatever has been put on the line by then; here each attempt goes out alone, and one that got
// no answer is repeated only after the caller has looked at which slave is on the line. A reply
// that comes late, while one of the library's own later attempts would still have been waiting
// for it, answers the attempt as it would have answered that one: it comes from the slave that
// received the request. No Qt.
#pragma once

#include <cstdint>
#include <functional>

namespace serilon_plugin {

// Makes at most `attempts` attempts of `exchange`, which sends one request with one library
// call. `admits` is asked before each attempt (with its index, 0 for the first) and ends them
// with false: nothing more is sent. Each attempt runs with the session's retry count at 1 and
// with the library waiting for a late reply as long as the attempts after it would have (none
// for the last); the session is left with `attempts` retries and no such wait. True when an
// attempt was answered.
bool SendCheckedAttempts(std::uint8_t session, std::uint8_t attempts,
                         const std::function<bool(std::uint8_t attempt)>& admits,
                         const std::function<bool()>& exchange);

} // namespace serilon_plugin
