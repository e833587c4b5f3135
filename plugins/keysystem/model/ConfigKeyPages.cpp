#include "model/ConfigKeyPages.h"

#include "model/BlackListModel.h"
#include "model/ModeModel.h"
#include "model/PriceModel.h"
#include "model/ReaderModels.h"
#include "model/ValidatorModel.h"

namespace tolvane {

ConfigKeySources ConfigKeyPages::Sources() const {
    ConfigKeySources s;
    s.mode = &mode;
    s.vendingChoice = vendingChoice;
    s.price = &price;
    s.priceDevice = priceDevice;
    s.pricePriceManagement = pricePriceManagement;
    s.pricePageLines = pricePageLines;
    s.validators = &validators;
    s.blackList = &blackList;
    return s;
}

ConfigKeyPages SnapshotConfigKeyPages(CReaderModels& models) {
    ConfigKeyPages pages;
    if (auto* mode = dynamic_cast<CModeDialogModel*>(models.Mode())) {
        pages.mode = mode->Values();
        // The currency number a write would give the reader: a page with none selected (a mode
        // file saved without the currency list) keeps the reader's own.
        pages.mode.currencyIndex = static_cast<std::uint16_t>(mode->CurrencyWord() & 0xFF);
        pages.vendingChoice = mode->VendingChoice();
    }
    if (auto* price = dynamic_cast<CPriceDialogModel*>(models.Price())) {
        // What a write would send, worked out on the copy: the page keeps what it shows.
        pages.price = price->Values();
        pages.priceDevice = price->DeviceValues();
        price->CheckValues(pages.price, pages.priceDevice);
        pages.pricePriceManagement = price->PriceManagement();
        pages.pricePageLines = price->PriceLineCount();
    }
    if (auto* validators = dynamic_cast<CValidatorDialogModel*>(models.Validators())) {
        pages.validators = validators->Values();
    }
    if (auto* blackList = dynamic_cast<CBlackListModel*>(models.BlackList())) {
        pages.blackList = blackList->Serials();
    }
    return pages;
}

} // namespace tolvane
