// The key-system window's poll cycle: every second the worker thread checks that the reader
// answers, (re)loads the reader pages when they need it, and watches the transponder key in
// the reader's field. The device work runs here, on the worker thread, under the window's bus
// token; everything the screen shows goes through IPollTarget, whose implementation hands it
// to the user-interface thread without waiting. No Qt.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

#include "model/PageModel.h"
#include "model/ReaderInfo.h"
#include "pluginsupport/BusToken.h"

class CTransponderBanks;

namespace tolvane {

class CProtocolManager;
using pluginsupport::CBusToken;

// How long the worker rests after a cycle. The readers expect 1000 ms, and 3000 ms for a
// legacy reader in a parallel mode; tests may pass shorter times.
struct PollTiming {
    std::chrono::milliseconds cycle{1000};
    std::chrono::milliseconds parallelExtra{2000};
};

// Key probe and key read from the poll cycle: time-out and step in ms.
inline constexpr std::uint32_t kPollKeyTimeoutMs = 2500;
inline constexpr std::uint32_t kPollKeyStepMs = 100;
// The longest a closing key-system window waits for the bus token: a poll cycle under way
// probes for a key and reads its three banks, each bound by the reader's time-out; then a margin
// for the exchanges of a confirmed change. A key command that finds the reader silent ends
// within it.
inline constexpr std::chrono::milliseconds kKeyWindowCloseLimit{4 * kPollKeyTimeoutMs + 5000};

// What a reload of the reader pages found.
struct ReloadResult {
    ReaderIdentity identity; // as read, also when a read failed
    bool identityOk = false; // identity, mode and currency read
    bool extendedReader = false;
    ReaderSizes sizes; // valid when identityOk
    // The reader's own serial, when it told it: which reader answers, so that values typed
    // for another one are not taken as this one's.
    std::optional<std::uint32_t> readerSerial;
    bool pagesRead = false; // identity and every reader page read
    // The pages hold edits not yet written: nothing was read into them, the window asks first.
    bool overEdits = false;
};

// What the page models learn of a reader identified as `reader` says.
ReaderContext MakeReaderContext(std::uint8_t deviceKind, const ReloadResult& reader);

// The window as the poll cycle sees it. Every call comes from the worker thread.
// Where the bus token passes to the target it comes as a hold, which the target hands on to its
// own thread with what it shows: whatever drops the hold on its way (a window that closed
// meanwhile) gives the token back, so no path has to remember to.
class IPollTarget {
public:
    virtual ~IPollTarget() = default;

    // ---- reader work, with the bus token held ----
    // Reads every reader page's model from the reader for this reader; true when all of them
    // succeeded.
    virtual bool ReadPages(const ReloadResult& reader) = 0;
    // Where a key read puts the key (the key page's image).
    virtual CTransponderBanks* KeyImage() = 0;
    // The currency's decimals as the reader reports them, into the models.
    virtual void ApplyCurrencyDecimals(std::uint8_t decimals) = 0;

    // ---- what to show: must not block ----
    virtual void ShowPollMode(std::uint16_t mode) = 0;
    virtual void ShowPingOk() = 0;
    // Red "Ping: KO!!!", reader pages and key page disabled. A target that JudgesPageEdits
    // then sets CPollCycle::pageEdits on its own thread.
    virtual void ShowPingLost() = 0;
    // Whether the target judges the pages' edits after a lost connection; without, a reload
    // after one waits for nobody.
    virtual bool JudgesPageEdits() const { return false; }
    // The reload's outcome. The bus token passes with the call (`token`): the target gives it
    // back once the pages show what was read (or it goes back when the hold is dropped).
    virtual void ShowReload(const ReloadResult& result, CBusToken::CHold token) = 0;
    // A key came into the field, or another key took the place of the one shown: the buttons
    // that could disturb its reading are disabled.
    virtual void KeyReadStarting() = 0;
    // The key read ended (ok: the key image holds the key). The bus token passes as with
    // ShowReload.
    virtual void ShowKeyRead(bool ok, CBusToken::CHold token) = 0;
    // The key that was shown left the field.
    virtual void ShowKeyLeft() = 0;
    // A legacy reader in MDB mode: its key page reads keys only on the user's request.
    virtual void EnableMdbKeyRead() = 0;
};

class CPollCycle {
public:
    enum class Outcome {
        Skipped, // the token was taken: no reader work this time
        Good,    // the reader answered
        Failed,  // it did not
    };

    CPollCycle(std::uint8_t deviceKind, CProtocolManager& manager, CBusToken& token,
               IPollTarget& target);

    // One cycle. When it returns, the token is free again or has passed to the target.
    Outcome RunOnce();

    // The rest after the cycle just run.
    std::chrono::milliseconds Pause(const PollTiming& timing) const;

    // The mode of operation the window identified; later cycles follow what the reader says.
    void SetOperatingMode(std::uint16_t mode) { mode_ = mode; }
    std::uint16_t OperatingMode() const { return mode_; }
    // Consecutive failed cycles of this window (8 bits, wrapping).
    std::uint8_t PingFailures() const { return pingFailures_; }

    // Connection state carried between cycles. The user-interface thread clears pagesLoaded
    // (while holding the token) so that the next cycle reads everything back.
    std::atomic<bool> pagesLoaded{false}; // every reader page holds what the reader holds
    std::atomic<bool> pingShown{false};   // the status bar shows "Ping: OK"
    std::atomic<bool> keyPresent{false};  // the key page shows a key

    // Whether the reader pages hold edits not yet written, as the window last judged them: after
    // a lost connection (the pages are disabled from then on, so nothing is typed after that
    // judgement) and when a command leaves the pages to be read back. A reload waits for the
    // judgement, and over held edits reads nothing into the pages: the window asks first.
    enum class PageEdits : std::uint8_t { Unjudged, None, Held };
    std::atomic<PageEdits> pageEdits{PageEdits::None};

private:
    void Reload(CBusToken::CHold token);
    void Failed();

    const std::uint8_t kind_;
    CProtocolManager& manager_;
    CBusToken& token_;
    IPollTarget& target_;
    std::atomic<std::uint16_t> mode_{0};
    std::atomic<std::uint8_t> pingFailures_{0};
    // The serial of the key the last key read showed; the worker's own (meaningful while
    // keyPresent is set).
    std::uint32_t shownKeySerial_ = 0;
};

} // namespace tolvane
