/*
 * Builds the Status page: the device's identification (shown only), the asset number and location,
 * language, scale factor, decimals, an option box, payout priority, and a grid of two tokens.
 * ImageToControls copies image bytes into member fields, lets DoDataExchange put them into the
 * controls, then fills the token rows. ControlsToImage reverses this and keeps stored bytes
 * wherever the page shows no choice or the user left a value untouched. A token's type or value
 * edit is applied to the image at once through TokenEdited, using the Protocols page's price mode
 * when that page is built. Fields changed elsewhere are shown on the Coins page through
 * ShowChangedFields.
 */
#include "ui/StatusPage.h"

#include <optional>
#include <string>
#include <string_view>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include "model/KGTexts.h"
#include "model/Money.h"
#include "pluginsupport/AnsiText.h"
#include "pluginsupport/GridCellDouble.h"
#include "ui/KGMainDialog.h"
#include "ui/KGMoneyExchange.h"
#include "ui/KGPageParts.h"
#include "ui/KGResources.h"
#include "ui/KGTextIds.h"
#include "ui/ProtocolsPage.h"
#include "uikit/color_controls.h"
#include "uikit/data_exchange.h"
#include "uikit/grid_ctrl.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"

namespace cambiora {
namespace {

using CGridCellDoubleCallback = uikit::CGridCellCallback<CGridCellDouble>;

// Id of the dialog template whose texts ApplyDialogTexts puts on this page.
constexpr std::uint32_t kStatusTemplate = 14003;
// Grid columns of the token table; column 0 is the fixed token number and row 0 the header.
constexpr int kColType = 1;
constexpr int kColLine = 2;
constexpr int kColValue = 3;
// Light yellow background for the grid's non-fixed cells.
const QColor kCellBackground(255, 255, 224);

const CKGPageRegistration kStatusRegistration(KGPageSlot::Status, [](CKGMainDialog&) {
    return new CKG_StatusDialog();
});

// The device keeps its texts in Windows-1252.
QString FromDevice(const std::string& text) {
    return QString::fromStdString(::Windows1252ToUtf8(text));
}

} // namespace

CKG_StatusDialog::CKG_StatusDialog() : CKGPage(KGPageSlot::Status) {
    auto* grid = new QGridLayout(this);

    auto* ident = new QGridLayout;
    serial_ = WithId(new QLineEdit(this), kStatusSerial);
    description_ = WithId(new QLineEdit(this), kStatusDescription);
    location_ = WithId(new QLineEdit(this), kStatusLocation);
    asset_ = WithId(new QLineEdit(this), kStatusAsset);
    auto* firmwareRow = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        firmware_[i] = WithId(new QLineEdit(this), kStatusFirmware + i);
        // Three narrow boxes, separated by dash labels, show the three firmware parts side by
        // side.
        firmware_[i]->setMaximumWidth(36);
        firmwareRow->addWidget(firmware_[i]);
        if (i < 2) {
            firmwareRow->addWidget(new QLabel(QStringLiteral("-"), this));
        }
    }
    firmwareRow->addStretch();
    factorySerial_ = WithId(new uikit::CColorEdit(this), kStatusFactorySerial);
    actualSerial_ = WithId(new uikit::CColorEdit(this), kStatusActualSerial);
    // The two labels are kept as members so that ShowIdentification can keep them enabled while
    // their boxes are disabled.
    factorySerialLabel_ = ControlLabel(this, kStatusFactorySerial);
    actualSerialLabel_ = ControlLabel(this, kStatusActualSerial);
    int row = 0;
    // Each pair puts its label in column 0 and its control in column 1; row carries on for the
    // firmware and validator serial rows below.
    for (auto [control, id] : {std::pair<QWidget*, int>{serial_, kStatusSerial},
                               {description_, kStatusDescription},
                               {location_, kStatusLocation},
                               {asset_, kStatusAsset}}) {
        ident->addWidget(ControlLabel(this, id), row, 0);
        ident->addWidget(control, row++, 1);
    }
    ident->addWidget(ControlLabel(this, kStatusFirmware), row, 0);
    ident->addLayout(firmwareRow, row++, 1);
    ident->addWidget(factorySerialLabel_, row, 0);
    ident->addWidget(factorySerial_, row++, 1);
    ident->addWidget(actualSerialLabel_, row, 0);
    ident->addWidget(actualSerial_, row++, 1);

    auto* languageBox = WithId(new QGroupBox(this), kStatusLanguageGroup);
    language_ = WithId(new QComboBox(languageBox), kStatusLanguage);
    language_->addItems({QStringLiteral("Italiano"), QStringLiteral("English"),
                         QString::fromUtf8("Fran\u00e7ais"), QString::fromUtf8("Espa\u00f1ol"),
                         QStringLiteral("Polski"), QStringLiteral("Deutsch")});
    (new QVBoxLayout(languageBox))->addWidget(language_);

    auto* baseBox = WithId(new QGroupBox(this), kStatusBaseValueGroup);
    auto* baseLayout = new QGridLayout(baseBox);
    scaleFactor_ = WithId(new QLineEdit(baseBox), kStatusScaleFactor);
    decimals_ = WithId(new QSpinBox(baseBox), kStatusDecimals);
    // Turned by the user (their end too, reached from below): what they show is chosen.
    connect(decimals_, &QSpinBox::valueChanged, this, [this] { decimalsTurned_ = true; });
    baseLayout->addWidget(ControlLabel(baseBox, kStatusScaleFactor), 0, 0);
    baseLayout->addWidget(scaleFactor_, 0, 1);
    baseLayout->addWidget(ControlLabel(baseBox, kStatusDecimals), 1, 0);
    baseLayout->addWidget(decimals_, 1, 1);

    auto* optionsBox = WithId(new QGroupBox(this), kStatusOptionsGroup);
    dantrix_ = WithId(new QCheckBox(optionsBox), kStatusDantrix);
    (new QVBoxLayout(optionsBox))->addWidget(dantrix_);

    auto* priorityBox = WithId(new QGroupBox(this), kStatusPriorityGroup);
    auto* priorityLayout = new QVBoxLayout(priorityBox);
    priority_[0] = WithId(new QRadioButton(priorityBox), kStatusPriorityLow);
    priority_[1] = WithId(new QRadioButton(priorityBox), kStatusPriorityHigh);
    priorityLayout->addWidget(priority_[0]);
    priorityLayout->addWidget(priority_[1]);

    auto* tokensBox = WithId(new QGroupBox(this), kStatusTokensGroup);
    tokens_ = WithId(new uikit::CGridCtrl(tokensBox), kStatusTokens);
    (new QVBoxLayout(tokensBox))->addWidget(tokens_);

    grid->addLayout(ident, 0, 0, 2, 1);
    grid->addWidget(tokensBox, 2, 0, 2, 1);
    grid->addWidget(languageBox, 0, 1);
    grid->addWidget(baseBox, 1, 1);
    grid->addWidget(optionsBox, 2, 1);
    grid->addWidget(priorityBox, 3, 1);

    KGResources().ApplyDialogTexts(this, kStatusTemplate);
    // Limits typing to kImageTextLength characters, the same bound DoDataExchange applies to
    // locationText_.
    location_->setMaxLength(static_cast<int>(kImageTextLength));
    // Range 0..3, matching the bounds DoDataExchange puts on decimalsValue_.
    decimals_->setRange(0, 3);
    InitTokenGrid();
}

CKG_StatusDialog::~CKG_StatusDialog() = default;

// Makes a header row plus rows 1 and 2 for the two tokens, with four columns. The type cell is a
// combo offering None, Vend and Value; False has no entry and appears only as text from TypeText.
// The type and value cells call OnTokenEdited on each edit. The line cell is numeric with no
// callback, so its text reaches the image only through StoreToken in ControlsToImage. Each row
// starts as None with the editability EditabilityOf gives that type.
void CKG_StatusDialog::InitTokenGrid() {
    const QStringList types = {Text(kIdsTokenNone), Text(kIdsTokenVend), Text(kIdsTokenValue)};
    tokens_->SetRowCount(3);
    tokens_->SetColumnCount(4);
    tokens_->SetFixedRowCount(1);
    tokens_->SetFixedColumnCount(1);
    tokens_->SetDefaultBkColour(kCellBackground);
    const int widths[] = {50, 75, 75, 75};
    for (int c = 0; c < 4; ++c) {
        tokens_->SetColumnWidth(c, widths[c]);
    }
    for (int r = 0; r < 3; ++r) {
        tokens_->SetRowHeight(r, 20);
    }
    const std::uint32_t heads[] = {kIdsHeadToken, kIdsHeadType, kIdsHeadLine, kIdsHeadValue};
    for (int c = 0; c < 4; ++c) {
        tokens_->SetItemText(0, c, Text(heads[c]));
    }
    for (int r = 1; r <= 2; ++r) {
        tokens_->SetItemText(r, 0, QString::number(r));
        auto* type = tokens_->SetCellType<uikit::CGridCellComboCallback>(r, kColType);
        type->SetOptions(types);
        type->SetCallback(&CKG_StatusDialog::OnTokenEdited, this);
        type->SetText(Text(kIdsTokenNone));
        tokens_->SetCellType<uikit::CGridCellNumeric>(r, kColLine);
        auto* value = tokens_->SetCellType<CGridCellDoubleCallback>(r, kColValue);
        value->SetCallback(&CKG_StatusDialog::OnTokenEdited, this);
        ShowTokenCells(r, EditabilityOf(TokenType::None));
    }
    tokens_->WidenColumnsToFitFixedCells();
    // Leaves room for the three 20-pixel rows plus 4 pixels.
    tokens_->setMinimumHeight(3 * 20 + 4);
}

void CKG_StatusDialog::DoDataExchange(uikit::CDataExchange& dx) {
    // The device's own fields (serial number, description, firmware, validator serials) are
    // only shown: ShowIdentification puts them in, and nothing here reads them back.
    uikit::DDX_Text(dx, asset_, assetNumber_);
    // Each byte-sized field is bounded to the range its byte or control allows: the scale to
    // 0..255, the decimals to 0..3.
    uikit::DDX_Check(dx, dantrix_, dantrix_state_);
    uikit::DDX_CBIndex(dx, language_, languageIndex_);
    uikit::DDX_Text(dx, scaleFactor_, scale_, std::uint8_t{0}, std::uint8_t{255});
    uikit::DDX_Text(dx, decimals_, decimalsValue_, std::uint8_t{0}, std::uint8_t{3});
    QList<QAbstractButton*> priority = {priority_[0], priority_[1]};
    uikit::DDX_Radio(dx, priority, priorityIndex_);
    uikit::DDX_Text(dx, location_, locationText_, static_cast<int>(kImageTextLength));
}

void CKG_StatusDialog::ImageToControls() {
    const CKGImage& image = MainWindow()->Image();
    ShowIdentification();
    const KGIdentification id = ReadIdentification(image);
    assetNumber_ = id.assetNumber;
    locationText_ = FromDevice(id.location);
    // Any non-zero byte shows as checked, and ControlsToImage writes 1 or 0, so a stored 5 becomes
    // 1 after a store.
    dantrix_state_ = image.U8(image::kDantrixOption) != 0 ? 1 : 0;
    languageIndex_ = image.U8(image::kDisplayLanguage);
    scale_ = image.U8(image::kScaleFactor);
    decimalsValue_ = image.U8(image::kDecimals);
    priorityIndex_ = image.U8(image::kPayoutPriority);
    UpdateData(false);
    // Cleared after UpdateData(false), because setting the spin box there can emit valueChanged
    // and would otherwise mark the decimals as turned by the user.
    decimalsTurned_ = false;
    // The token rows are read from the image directly, outside DoDataExchange.
    for (int r = 1; r <= 2; ++r) {
        ShowToken(r);
    }
    update();
}

bool CKG_StatusDialog::ControlsToImage() {
    CKGImage& image = MainWindow()->Image();
    bool ok = UpdateData(true);
    // The option byte is written whatever the exchange returned.
    image.SetU8(image::kDantrixOption, static_cast<std::uint8_t>(dantrix_state_));
    // A list without a choice (a byte beyond the list in the file) keeps the stored byte.
    if (languageIndex_ >= 0) {
        image.SetU8(image::kDisplayLanguage, static_cast<std::uint8_t>(languageIndex_));
    }
    image.SetU8(image::kScaleFactor, scale_);
    // A decimals byte beyond the arrows' range shows as their end: it stays as it is (and every
    // amount with it) until the user turns the arrows, to their end too.
    if (decimalsTurned_) {
        image.SetU8(image::kDecimals, decimalsValue_);
    }
    if (priorityIndex_ >= 0) {
        image.SetU8(image::kPayoutPriority, static_cast<std::uint8_t>(priorityIndex_));
    }
    // A location that reads as the image's keeps the image's bytes: those the page cannot show
    // as they are (a code outside the code page, what follows the first NUL) stay.
    const std::string location = ::Utf8ToWindows1252(locationText_.toStdString());
    const bool typed = locationText_ != FromDevice(ReadIdentification(image).location);
    StoreIdentification(image, typed ? std::optional<std::string_view>(location) : std::nullopt,
                        assetNumber_);
    // Skipped when the exchange failed, and stopped at the first refused token, so the user sees a
    // single warning.
    for (int r = 1; r <= 2 && ok; ++r) {
        if (!StoreToken(image, r, TypeShown(r), tokens_->GetItemText(r, kColLine).toStdString(),
                        tokens_->GetItemText(r, kColValue).toStdString())) {
            RefuseTokenValue();
            ok = false;
        }
    }
    return ok;
}

// Fills the device's own fields and disables their boxes. Only the two validator serial labels are
// re-enabled. Both serial boxes get black, read-only text, and the actual serial's background
// takes the colour ActualSerialBackground derives from the identification.
void CKG_StatusDialog::ShowIdentification() {
    const KGIdentification id = ReadIdentification(MainWindow()->Image());
    serial_->setText(QString::number(id.serialNumber));
    description_->setText(FromDevice(id.description));
    for (int i = 0; i < 3; ++i) {
        firmware_[i]->setText(QString::number(id.firmware[i]));
    }
    factorySerial_->setText(QString::number(id.factoryValidatorSerial));
    actualSerial_->setText(QString::number(id.actualValidatorSerial));
    for (QWidget* w : {static_cast<QWidget*>(serial_), static_cast<QWidget*>(description_),
                       static_cast<QWidget*>(firmware_[0]), static_cast<QWidget*>(firmware_[1]),
                       static_cast<QWidget*>(firmware_[2]), static_cast<QWidget*>(factorySerial_),
                       static_cast<QWidget*>(actualSerial_)}) {
        w->setEnabled(false);
    }
    factorySerialLabel_->setEnabled(true);
    actualSerialLabel_->setEnabled(true);
    const KGRgb back = ActualSerialBackground(id);
    for (uikit::CColorEdit* box : {factorySerial_, actualSerial_}) {
        box->SetTextColor(QColor(0, 0, 0));
        box->SetReadOnly(true);
    }
    actualSerial_->SetBkColor(QColor(back.r, back.g, back.b));
}

void CKG_StatusDialog::ShowToken(int token) {
    // The line and value texts come from ReadToken; the type text and the read-only flags are set
    // by ShowTokenCells.
    const TokenCells cells = ReadToken(MainWindow()->Image(), token);
    tokens_->SetItemText(token, kColLine, QString::fromStdString(cells.line));
    tokens_->SetItemText(token, kColValue, QString::fromStdString(cells.value));
    ShowTokenCells(token, cells);
}

void CKG_StatusDialog::ShowTokenCells(int token, const TokenCells& cells) {
    tokens_->SetItemText(token, kColType, TypeText(cells.type));
    // Read-only is the inverse of the editability flags, so a type that allows no value locks its
    // value cell.
    tokens_->SetItemReadOnly(token, kColLine, !cells.lineEditable);
    tokens_->SetItemReadOnly(token, kColValue, !cells.valueEditable);
}

// False, and any value the switch does not list, falls through to the kIdsTokenFalse text.
QString CKG_StatusDialog::TypeText(TokenType type) const {
    switch (type) {
    case TokenType::None:
        return Text(kIdsTokenNone);
    case TokenType::Vend:
        return Text(kIdsTokenVend);
    case TokenType::Value:
        return Text(kIdsTokenValue);
    case TokenType::False:
        break;
    }
    return Text(kIdsTokenFalse);
}

TokenType CKG_StatusDialog::TypeShown(int token) const {
    // The type is recovered by matching the cell text against the three offered texts; any other
    // text, the False text included, gives False.
    const QString text = tokens_->GetItemText(token, kColType);
    for (TokenType type : {TokenType::None, TokenType::Vend, TokenType::Value}) {
        if (text == TypeText(type)) {
            return type;
        }
    }
    return TokenType::False;
}

std::uint8_t CKG_StatusDialog::PriceModeShown() const {
    // The Protocols page's list, so that a price mode chosen there counts before the store.
    if (auto* protocols = dynamic_cast<const CKG_ProtocolsDialog*>(
            MainWindow()->BuiltPage(KGPageSlot::Protocols))) {
        // -1 means the Protocols list has no current item, so the image's stored price mode is
        // used instead, as it is when that page is not built.
        if (protocols->PriceModeShown() >= 0) {
            return static_cast<std::uint8_t>(protocols->PriceModeShown());
        }
    }
    return MainWindow()->Image().U8(image::kPriceMode);
}

void CKG_StatusDialog::RefuseTokenValue() {
    // A warning built by MoneyRangeMessage for the image's current decimals, shown whenever a
    // token value is refused.
    uikit::MessageBox(this, MoneyRangeMessage(16, MainWindow()->Image().Decimals()),
                      uikit::MsgButtons::Ok, uikit::MsgIcon::Warning);
}

// Static adapter for the grid callbacks: page is the this pointer given to SetCallback in
// InitTokenGrid, the column is ignored, and only the two token rows are passed on.
void CKG_StatusDialog::OnTokenEdited(void* page, int row, int) {
    if (row == 1 || row == 2) {
        static_cast<CKG_StatusDialog*>(page)->TokenEdited(row);
    }
}

// Applies the shown type and value to the image at once, not at ControlsToImage. A False type does
// nothing. The cells are redrawn for the type ApplyTokenType reports as shown, which may differ
// from the one chosen. A refused value warns and skips telling the Coins page.
void CKG_StatusDialog::TokenEdited(int token) {
    const TokenType type = TypeShown(token);
    if (type == TokenType::False) {
        return;
    }
    const TokenEdit edit =
        ApplyTokenType(MainWindow()->Image(), token, type,
                       tokens_->GetItemText(token, kColValue).toStdString(), PriceModeShown());
    TokenCells cells = EditabilityOf(edit.shown);
    ShowTokenCells(token, cells);
    if (edit.valueRefused) {
        RefuseTokenValue();
        return;
    }
    // The Coins page is told only when it has been built; otherwise it reads the image when it is
    // first shown.
    if (CKGPage* coins = MainWindow()->BuiltPage(KGPageSlot::Coins)) {
        coins->ShowChangedFields(edit.changed);
    }
}

void CKG_StatusDialog::ShowChangedFields(const KGChangedFields& changed) {
    // Only tokens 1 and 2 have rows. Each one's value is redrawn from the image's 16-bit value at
    // that token's offset plus kTokenValue, formatted at the current decimals.
    for (int token : changed.tokens) {
        if (token == 1 || token == 2) {
            tokens_->SetItemText(
                token, kColValue,
                QString::fromStdString(FormatMoney(
                    MainWindow()->Image().U16(image::Token(static_cast<std::size_t>(token)) +
                                              image::kTokenValue),
                    MainWindow()->Image().Decimals())));
        }
    }
}

} // namespace cambiora
