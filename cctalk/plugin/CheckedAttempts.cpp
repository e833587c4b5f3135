#include "serilon_plugin/CheckedAttempts.h"

#include <serilon/Serilon.h>

namespace serilon_plugin {
namespace {

// One attempt of the session's commands, waiting for a late reply as long as `waits` more
// attempts would have, for one scope.
class CSingleAttempt {
public:
    CSingleAttempt(std::uint8_t session, std::uint8_t retries, std::uint8_t waits)
        : session_(session), retries_(retries) {
        CCT_ChangeRetries(session_, 1);
        CCT_ChangeLateReplyWait(session_, waits);
    }
    ~CSingleAttempt() {
        CCT_ChangeLateReplyWait(session_, 0);
        CCT_ChangeRetries(session_, retries_);
    }
    CSingleAttempt(const CSingleAttempt&) = delete;
    CSingleAttempt& operator=(const CSingleAttempt&) = delete;

private:
    std::uint8_t session_;
    std::uint8_t retries_;
};

} // namespace

bool SendCheckedAttempts(std::uint8_t session, std::uint8_t attempts,
                         const std::function<bool(std::uint8_t attempt)>& admits,
                         const std::function<bool()>& exchange) {
    for (std::uint8_t attempt = 0; attempt < attempts; ++attempt) {
        if (!admits(attempt)) {
            return false;
        }
        // The library's own repeats would have taken this attempt's reply until its last
        // attempt's time-out: as long as that, the reply still answers this one.
        const CSingleAttempt one(session, attempts,
                                 static_cast<std::uint8_t>(attempts - 1 - attempt));
        if (exchange()) {
            return true;
        }
    }
    return false;
}

} // namespace serilon_plugin
