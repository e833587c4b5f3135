// The page contract below the windows: what every validator page holds and does with the
// device, without Qt. A page model is touched only by whoever holds the window's device lock.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "model/UnitGuard.h"

namespace qv4hd {

// The pages in tab order.
enum class PageSlot : std::size_t { Status, Test, Coins, Sorting, Tuning, Channels };
inline constexpr std::size_t kPageCount = 6;

// The values the window hands to every page (each page keeps what it needs of them).
struct PageContext {
    std::uint8_t session = 0xFF;
    std::uint16_t baseYear = 2000;
    std::uint16_t instanceNumber = 0;
    std::uint8_t channelCount = 62;
    // From every identification.
    std::uint8_t modelClass = 3;
    bool tVariant = false;
    bool secondOptionWord = false;
    bool deckOpenCredit = false;
    std::uint32_t firmwareVersion = 0; // this window's device
    // Settings the Status page hands on through the window.
    int sorterPreset = 0;
    int sixtyFourCoins = 0;
    int operatingMode = 0;
    int dutyCycle = 0;
    bool tot2xMode = false;
    // True once the exchange in progress should end early (a stop of the window).
    std::function<bool()> stopRequested;
    // Set (when present) once an exchange of the operation found the device silent: the
    // exchange failed and a simple poll after it failed too. No exchange follows it.
    std::shared_ptr<std::atomic<bool>> lineLost;

    // Set (when present) for a command that changes the device: the validator it is for,
    // checked before the first exchange and after one that failed; once it refuses (another
    // validator or none on the line) no exchange follows.
    std::shared_ptr<CUnitGuard> unit;

    bool StopRequested() const { return stopRequested && stopRequested(); }
    bool LineLost() const { return lineLost && *lineLost; }
    bool UnitRefused() const { return unit && unit->Refused(); }
};

// One exchange of a page's write: not sent (false) once a stop was asked or the device was
// found silent in this operation; when it fails and the operation watches for silence
// (`lineLost`), a simple poll tells whether the device is still there. Under a `unit` guard
// the guard's check takes the poll's place (a validator that does not answer it is silent)
// and comes before the first exchange too.
bool Exchange(const PageContext& context, const std::function<bool()>& exchange);

class CQV7PageModel {
public:
    virtual ~CQV7PageModel() = default;
    // Reads all of the page's device data; true only when every exchange succeeded (a page
    // goes on after a failed exchange).
    virtual bool ReadFromDevice(const PageContext& context) = 0;
    // Writes the page's data (the edits are in the model already).
    virtual bool WriteToDevice(const PageContext& context) = 0;
    // Whether WriteToDevice sends anything to this device.
    virtual bool Writes(const PageContext&) const { return true; }
    // A copy of the values, handed to the page's widget for showing.
    virtual std::unique_ptr<CQV7PageModel> Clone() const = 0;
    // After its read or write: the settings this page hands to the pages that come after it
    // in the same read or write of all pages (the window hands them on for good once the
    // values are shown).
    virtual void ShareSettings(PageContext&) const {}
};

using PageModels = std::array<std::unique_ptr<CQV7PageModel>, kPageCount>;
using PageSnapshots = std::array<std::shared_ptr<const CQV7PageModel>, kPageCount>;

// Which page an operation is at (for the window's progress label).
using PageProgress = std::function<void(PageSlot)>;

// The six pages as one: read and write all in the window's orders. A page not built is
// absent and counts as read and written.
class CPageSet {
public:
    explicit CPageSet(PageModels models) : models_(std::move(models)) {}

    CQV7PageModel* Model(PageSlot slot) const { return models_[std::size_t(slot)].get(); }

    // Status, Coins, Sorting, Tuning, Channels, Test. Every page is read, unless a failed page
    // is followed by a failed simple poll (the device has gone: the rest would only time out)
    // or a stop is asked; true only when all succeeded.
    bool ReadAll(const PageContext& context, const PageProgress& progress);
    // Status, Test, Coins, Sorting, Tuning (its read, which reads nothing), Channels; every
    // page even after a failure, unless the device was found silent (a failed exchange
    // followed by a failed simple poll) or a stop is asked: then nothing more is sent. True
    // only when all succeeded. The silence is reported in `context.lineLost` when it is set;
    // `unwritten` (may be null) then names the pages that write and were not written whole
    // (the one that met the silence and those after it).
    bool WriteAll(const PageContext& context, const PageProgress& progress,
                  std::vector<PageSlot>* unwritten = nullptr);

    PageSnapshots Snapshots() const;

private:
    PageModels models_;
};

inline constexpr std::array<PageSlot, kPageCount> kReadOrder{PageSlot::Status,   PageSlot::Coins,
                                                             PageSlot::Sorting,  PageSlot::Tuning,
                                                             PageSlot::Channels, PageSlot::Test};
inline constexpr std::array<PageSlot, kPageCount> kWriteOrder{PageSlot::Status, PageSlot::Test,
                                                              PageSlot::Coins,  PageSlot::Sorting,
                                                              PageSlot::Tuning, PageSlot::Channels};

} // namespace qv4hd
