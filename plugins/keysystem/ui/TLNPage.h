// The pages of the key-system window and what the window and the reader page ask of them.
//
// Six pages plug in: the transponder-key page (a top page beside the reader page) and the
// reader's mode, price, black-list, validator and audit pages. Each is a CTLNPage; the mode,
// price, audit and key pages have the few extra entry points of their own classes below. A
// page that is not part of the build is simply absent: its tab is not shown and the aggregate
// operations pass it by.
//
// Threads: every entry point runs on the user-interface thread, except ReadFromDevice, which
// the poll cycle calls on its worker thread while it holds the window's bus token. It reads the
// reader into the page's own data and touches no widget; ShowPage then shows that data (on the
// user-interface thread, before the token is given back).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <QString>

#include "uikit/dialog.h"

class CRS232Handler;
class CTransponderBanks;

namespace tolvane {

class CProtocolManager;
class CTolvaneNewDialog;

// What the window hands every page about its reader.
struct CTLNDeviceData {
    CProtocolManager* manager = nullptr;
    std::uint8_t deviceKind = 0;
    std::uint16_t firmware = 0;
    std::uint16_t releaseDate = 0;
    std::uint16_t bugfix = 0;
    std::uint16_t operatingMode = 0;
    CTolvaneNewDialog* window = nullptr;
    std::uint8_t extendedReader = 0;    // used by the mode, price and key pages
    std::uint8_t currencyDecimals = 0;  // used by the key page
    std::uint32_t priceLines = 0;       // price, audit and key pages
    std::uint32_t blackListColumns = 0; // black-list page
    std::uint32_t keyBlackListSize = 0; // key page: black-list entries on a configuration key
    CRS232Handler* portHandler = nullptr;
};

class CTLNPage : public uikit::CDialog {
    Q_OBJECT
public:
    // `templateId` names the page's texts in the plug-in's tables.
    explicit CTLNPage(std::uint32_t templateId);
    ~CTLNPage() override;

    std::uint32_t TemplateId() const { return templateId_; }

    // The reader kind, once, when the window is built.
    virtual void SetDeviceKind(std::uint8_t deviceKind);
    // The reader's data and sizes, whenever the window identified the reader again.
    virtual void SetDeviceData(const CTLNDeviceData& data);
    // Firmware, release date and bugfix after the pages were read.
    virtual void SetDeviceVersion(std::uint16_t firmware, std::uint16_t releaseDate,
                                  std::uint16_t bugfix);
    // The currency's decimals as the poll cycle reads them.
    virtual void SetCurrencyDecimals(std::uint8_t decimals);
    // A mode of operation chosen on the mode page (production set-up of a reader).
    virtual void SetOperatingMode(std::uint16_t mode);

    // Builds the page's controls again for the sizes last handed over (its initialisation).
    virtual void InitPage();
    // Worker thread, token held: reads the page from the reader for `reader`; true on success.
    // Pages that read on demand only leave the default (nothing to read).
    virtual bool ReadFromDevice(const CTLNDeviceData& reader);
    // Shows what the page holds and enables its controls as the reader's kind and mode allow.
    // False stops the reader page's ShowPages at this page.
    virtual bool ShowPage();
    // Writes the page to the reader (token held by the caller); the page shows only its own
    // validation messages. True when everything was written.
    virtual bool WriteToDevice();
    virtual void DisableControls();
    // The page became the selected tab.
    virtual void OnSelected();
    // Disables (false) or enables again (true) the buttons that act on the reader while the
    // poll cycle reads a key (black-list and audit pages).
    virtual void EnableDeviceButtons(bool enable);
    // Loads a settings file into the page's fields (mode, price and validator pages); false
    // when the file could not be read. The page's controls are refreshed by the caller.
    virtual bool LoadSettingsFile(const QString& path);

protected:
    const CTLNDeviceData& Device() const { return device_; }
    std::uint8_t DeviceKind() const { return device_.deviceKind; }

private:
    std::uint32_t templateId_;
    CTLNDeviceData device_;
};

// The mode page's fields that the reader page's buttons read and change.
struct CTLNModeValues {
    std::uint32_t readerSerial = 0;
    std::uint32_t machineSerial = 0;
    std::uint16_t savedLocationCode = 0;
    std::uint16_t savedMachineCode = 0;
    std::uint16_t savedOperatorCode = 0;
    std::uint8_t currencyDecimals = 0;
    // Money values, shown divided by 10^currencyDecimals (ShowPage divides them in place).
    double maxRecharge = 0.0;
    double baseValue = 0.0;
    double rechargeUnit = 0.0;
    double bailValue = 0.0;
    std::uint32_t multiUse2Decimals = 0; // parallel multi-price: 2 decimals for currency values
    std::uint16_t operatingMode = 0;     // the mode of operation chosen on the page
    std::uint32_t priceManagement = 0;
    std::uint32_t bailEnable = 0;
};

class CTLNModePage : public CTLNPage {
    Q_OBJECT
public:
    CTLNModePage();
    CTLNModeValues& Values() { return values_; }
    // The reader serial number as its control holds it now.
    virtual std::uint32_t ReaderSerialInControl();

private:
    CTLNModeValues values_;
};

class CTLNPricePage : public CTLNPage {
    Q_OBJECT
public:
    CTLNPricePage();
    virtual void SetPriceManagement(std::uint32_t priceManagement);
};

class CTLNAuditPage : public CTLNPage {
    Q_OBJECT
public:
    CTLNAuditPage();
    virtual void SetReaderIdentity(std::uint32_t readerSerial, std::uint32_t machineSerial,
                                   std::uint32_t bailEnable);
};

class CTLNKeyPage : public CTLNPage {
    Q_OBJECT
public:
    CTLNKeyPage();
    ~CTLNKeyPage() override;
    // The key image the poll cycle reads into (worker thread, token held).
    CTransponderBanks& KeyImage() { return *keyImage_; }
    // Shows the key in the image.
    virtual void ShowKey();
    // true: codes in clear and "Write on Key!" enabled; false: codes hidden, writing disabled.
    virtual void ShowCodes(bool shown);
    // A legacy reader in MDB mode: enables "Read Key (MDB)".
    virtual void EnableMdbKeyRead();

private:
    std::unique_ptr<CTransponderBanks> keyImage_;
};

// The pages a window is built with; an empty factory leaves that page out.
struct CTLNPageSet {
    std::function<CTLNKeyPage*()> key;
    std::function<CTLNModePage*()> mode;
    std::function<CTLNPricePage*()> price;
    std::function<CTLNPage*()> blackList;
    std::function<CTLNPage*()> validators;
    std::function<CTLNAuditPage*()> audit;
};

// The pages this plug-in has: each page's source adds its factory here.
CTLNPageSet LandedPages();

} // namespace tolvane
