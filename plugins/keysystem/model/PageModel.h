// What a page of the key-system window edits, without its widgets: the page's values as the
// reader holds them, their read from and write to the reader through the protocol manager,
// and what the page hands to its siblings. One model per page; the page (a thin widget in
// ui/) shows its model and collects the user's edits into it.
//
// Threads: a model is touched only by whoever holds the window's bus token: the poll cycle's
// worker (reads), a command's worker (writes, settings files), or the user-interface thread
// (showing and collecting edits). No Qt.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/ModeValues.h"

class CTransponderBanks;

namespace tolvane {

class CProtocolManager;

// The window's pages, in the order the poll cycle reads them and the tabs show them.
enum class PageSlot { Key, Mode, Price, BlackList, Validators, Audit };

// What every model knows of its reader.
struct ReaderContext {
    std::uint8_t deviceKind = 0;
    std::uint16_t firmware = 0;
    std::uint16_t releaseDate = 0;
    std::uint16_t bugfix = 0;
    std::uint16_t operatingMode = 0;
    bool extendedReader = false;
    std::uint8_t currencyDecimals = 0;
    std::uint32_t priceLines = 0;       // price, audit and key pages
    std::uint32_t blackListColumns = 0; // black-list page
    std::uint32_t keyBlackListSize = 0; // key page: black-list entries on a configuration key
    bool operator==(const ReaderContext&) const = default;
};

// Where a value sits: the page and its control (a grid with its 1-based line and column, or
// another control with the class it belongs to as its line, or 0).
struct FieldPlace {
    PageSlot page = PageSlot::Mode;
    int control = 0;
    int line = 0;
    int column = 0;
};

// A value the reader's field cannot take: where it is, and the range to name in "Enter a number
// between %1 and %2." (decimal texts).
struct FieldRefusal : FieldPlace {
    std::string minimum;
    std::string maximum;
};

// An amount a write sends: where it is, its reader units in the page's decimals and the largest
// its reader field takes.
struct WrittenAmount {
    FieldPlace place;
    std::uint32_t units = 0;
    std::uint32_t limit = 0;
};

// An amount that a change of the currency's decimals does not keep: where it is, and the amount
// before and after as decimal texts ("1.07", "1.1").
struct AmountChange {
    FieldPlace place;
    std::string before;
    std::string after;
    bool capped = false; // `after` is the largest the field holds, short of the amount
};

class CPageModel {
public:
    explicit CPageModel(PageSlot slot) : slot_(slot) {}
    virtual ~CPageModel() = default;
    CPageModel(const CPageModel&) = delete;
    CPageModel& operator=(const CPageModel&) = delete;

    PageSlot Slot() const { return slot_; }
    const ReaderContext& Reader() const { return reader_; }

    // The reader and its sizes, whenever the window identified it again.
    virtual void SetReader(const ReaderContext& reader) { reader_ = reader; }
    // The currency's decimals as the poll cycle reads them.
    virtual void SetCurrencyDecimals(std::uint8_t decimals) { reader_.currencyDecimals = decimals; }
    // A mode of operation chosen on the mode page (production set-up of a reader).
    virtual void SetOperatingMode(std::uint16_t) {}
    // Reads the page's values from the reader; true on success. A page read on demand only
    // keeps the default.
    virtual bool ReadFromDevice(CProtocolManager&) { return true; }
    // Writes the page's values to the reader; true when everything was written.
    virtual bool WriteToDevice(CProtocolManager&) { return true; }
    // Whether a write sends anything to this reader in its mode (a page that sends nothing is
    // never reported as written).
    virtual bool SendsToReader() const { return true; }
    // The amounts a write sends, in the order the page shows them (none: the page has none).
    virtual std::vector<WrittenAmount> WrittenAmounts() const { return {}; }
    // The first amount a write would send that its field cannot take once the amounts are in
    // `decimals` (the decimals the write gives the reader); nothing when every value fits.
    std::optional<FieldRefusal> CheckAmounts(std::uint8_t decimals) const;
    // The amounts a write would send that lose digits when they become amounts of `decimals`
    // (fewer than the page's), in the page's order; empty when every amount keeps its value.
    std::vector<AmountChange> AmountsChangedBy(std::uint8_t decimals) const;
    // Loads a settings file into the values; false when it could not be read (nothing changes).
    virtual bool LoadSettingsFile(const std::string&) { return false; }
    // The values a write sends that no control of the page shows (a dialog of the page's own
    // edits them straight in the model), in a form that compares equal exactly when they are
    // the same; empty for a page whose controls show everything it writes. Read only while no
    // worker touches the model.
    virtual std::string UnshownValues() const { return {}; }

private:
    const PageSlot slot_;
    ReaderContext reader_;
};

class CModeModel : public CPageModel {
public:
    CModeModel() : CPageModel(PageSlot::Mode) {}
    CModeValues& Values() { return values_; }
    const CModeValues& Values() const { return values_; }

    // The serial of the reader the page's values were read from: a serial on the page other
    // than it is one the user typed.
    void SetSerialRead(std::uint32_t serial) { serialRead_ = serial; }
    // The serial of the reader on the line, as the window last identified it (empty while
    // unknown).
    void SetSerialOnLine(std::optional<std::uint32_t> serial) { serialOnLine_ = serial; }
    // The serial a write of the page gives the reader: the one the user typed, or else the
    // reader's own. Values read from one reader and written to another give it no other
    // reader's serial.
    std::uint32_t SerialToWrite() const {
        const bool typed = !serialRead_ || values_.readerSerial != *serialRead_;
        return typed || !serialOnLine_ ? values_.readerSerial : *serialOnLine_;
    }
    // The serial the page's last write gave the reader, once the reader confirmed it; empty
    // when it did not.
    std::optional<std::uint32_t> SerialGiven() const { return serialGiven_; }
    // The reader on the line confirmed taking `serial`: it is known by it from now on, and when
    // it is the page's serial, that is the reader's own, no longer one typed (values written
    // to another reader later keep that reader's serial).
    void SerialTaken(std::uint32_t serial) {
        serialOnLine_ = serial;
        if (serial == values_.readerSerial) {
            serialRead_ = serial;
        }
    }

protected:
    std::optional<std::uint32_t> SerialOnLine() const { return serialOnLine_; }
    void SetSerialGiven(std::optional<std::uint32_t> serial) { serialGiven_ = serial; }

private:
    CModeValues values_;
    std::optional<std::uint32_t> serialRead_;
    std::optional<std::uint32_t> serialOnLine_;
    std::optional<std::uint32_t> serialGiven_;
};

class CPriceModel : public CPageModel {
public:
    CPriceModel() : CPageModel(PageSlot::Price) {}
    // The mode page's price management: which prices the reader keeps.
    virtual void SetPriceManagement(std::uint32_t) {}
};

class CAuditModel : public CPageModel {
public:
    CAuditModel() : CPageModel(PageSlot::Audit) {}
    virtual void SetReaderIdentity(std::uint32_t /*readerSerial*/, std::uint32_t /*machineSerial*/,
                                   std::uint32_t /*bailEnable*/) {}
};

class CKeyModel : public CPageModel {
public:
    CKeyModel();
    ~CKeyModel() override;
    // The key image the poll cycle reads into.
    CTransponderBanks& KeyImage() { return *keyImage_; }
    const CTransponderBanks& KeyImage() const { return *keyImage_; }
    // The plug-in's "LimitRechargeKey" setting, as it stands now.
    virtual void SetLimitRechargeKey(bool) {}

private:
    std::unique_ptr<CTransponderBanks> keyImage_;
};

} // namespace tolvane
