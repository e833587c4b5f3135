// The validator window with the plug-in's Italian satellite, offscreen, against the validator
// simulator: every control of the Status and Coins pages and of the parallel key and
// T-parameters dialogs that takes its caption from the dialog texts shows the Italian one, and
// the labels, grid headings and list entries of those pages and of the Sorting page show their
// Italian strings, with no English one left among them.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QSet>

#include "model/PageTextIds.h"
#include "model/SorterPageIds.h"
#include "platform/dynload.h"
#include "ui/ParallelKeyDialog.h"
#include "ui/QV7Page.h"
#include "ui/TDialog.h"
#include "ui/ValidatorTexts.h"
#include "uikit/grid_ctrl.h"
#include "uikit/resources.h"
#include "uikit/test/screenshot.h"
#include "validator_window_fixture.h"

namespace qv4hd {
namespace {

// Texts that read the same in Italian: names, units and numbers.
const QSet<QString> kSameInItalian = {"ccTalk", "ccTalk  /",   "Tot 20",   "Tot 22",
                                      "0.5 Hz", "x 10 ms",     "ms",       "OK",
                                      "T (ms)", "T x 10ms : ", "T x 10ms", "Ping OK"};

// What a control shows as its caption; null text for controls that have none.
QString Caption(const QWidget* w) {
    if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
        return b->text();
    }
    if (const auto* l = qobject_cast<const QLabel*>(w)) {
        return l->text();
    }
    if (const auto* g = qobject_cast<const QGroupBox*>(w)) {
        return g->title();
    }
    return {};
}

// Every text a person reads in `root`: captions, list entries, grid headings (the fixed row
// and column).
QStringList ShownTexts(const QWidget* root) {
    QStringList texts;
    for (const QWidget* w : root->findChildren<QWidget*>()) {
        if (const QString caption = Caption(w); !caption.isEmpty()) {
            texts << caption;
        }
        if (const auto* list = qobject_cast<const QComboBox*>(w)) {
            for (int i = 0; i < list->count(); ++i) {
                texts << list->itemText(i);
            }
        }
        if (const auto* grid = qobject_cast<const uikit::CGridCtrl*>(w)) {
            for (int c = 0; c < grid->GetColumnCount(); ++c) {
                texts << grid->GetItemText(0, c);
            }
            for (int r = 1; r < grid->GetRowCount(); ++r) {
                texts << grid->GetItemText(r, 0);
            }
        }
    }
    return texts;
}

// A text shown whole, or as the start of a heading that numbers it ("Usc. 3").
bool Shows(const QStringList& texts, const QString& text) {
    for (const QString& t : texts) {
        if (t == text || t.startsWith(text + QLatin1Char(' '))) {
            return true;
        }
    }
    return false;
}

struct TextCase {
    const char* name;
    // The page or dialog to look at, built or brought to the front in the open window.
    std::function<QWidget*(CQV7MainDialog*)> open;
    std::uint32_t dialogTemplate; // 0: none of its captions come from dialog texts
    std::vector<std::uint32_t> strings;
};

void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

QWidget* PageOf(CQV7MainDialog* window, PageSlot slot) {
    window->Tabs()->setCurrentIndex(int(slot));
    return window->Tabs()->Page(slot);
}

std::vector<std::uint32_t> Range(std::uint32_t first, std::uint32_t count) {
    std::vector<std::uint32_t> ids;
    for (std::uint32_t i = 0; i < count; ++i) {
        ids.push_back(first + i);
    }
    return ids;
}

template <class... L> std::vector<std::uint32_t> Join(L... lists) {
    std::vector<std::uint32_t> all;
    (all.insert(all.end(), lists.begin(), lists.end()), ...);
    return all;
}

const TextCase kCases[] = {
    {"StatusPage",
     [](CQV7MainDialog* w) { return PageOf(w, PageSlot::Status); },
     kStatusTemplate,
     {}},
    {"CoinsPage", [](CQV7MainDialog* w) { return PageOf(w, PageSlot::Coins); }, kCoinsTemplate,
     Join(Range(kIdsCoinsCoinHead, 4), Range(kIdsOutputFirst, 6),
          std::vector<std::uint32_t>{kIdsPriceLabel, kIdsPulseLabel, kIdsDutyCycleLabel,
                                     kIdsBonusValueLabel, kIdsBonusCreditsLabel})},
    {"SortingPage", [](CQV7MainDialog* w) { return PageOf(w, PageSlot::Sorting); }, 0,
     Join(Range(kIdsCustomHeadFirst, 4),
          std::vector<std::uint32_t>{kIdsSorterCoinHead, kIdsSortHead, kIdsExitHead,
                                     kIdsEnabledRow})},
    {"ParallelKeyDialog",
     [](CQV7MainDialog* w) -> QWidget* {
         auto* dialog = new CQV7_ParallelKeyDialog(w);
         dialog->setAttribute(Qt::WA_DeleteOnClose);
         dialog->show();
         return dialog;
     },
     kParallelKeyTemplate,
     {}},
    {"TParametersDialog",
     [](CQV7MainDialog* w) -> QWidget* {
         auto* dialog = new CQV7_TDialog(w);
         dialog->setAttribute(Qt::WA_DeleteOnClose);
         dialog->show();
         return dialog;
     },
     kTParametersTemplate,
     {kIdsPriceLabel, kIdsMinimumAddLabel}},
};

class ItalianWindow : public validator_test::ValidatorSimWindowTest,
                      public testing::WithParamInterface<TextCase> {
protected:
    // The window at the size it opens with: a text that does not fit shows cut in the screenshots.
    ItalianWindow() : ValidatorSimWindowTest({.size = {1600, 1000}}) {}

    void SetUp() override {
        ASSERT_TRUE(satellite.Load(VALIDATOR_ITALIAN_SATELLITE)) << satellite.LastError();
        const auto get =
            satellite.Function<uikit::GetResourceTablesFn>(PANTEGRA_SATELLITE_EXPORT_NAME);
        ASSERT_NE(get, nullptr) << satellite.LastError();
        italianTables = get();
        italian = std::make_unique<uikit::CResourceModule>(*italianTables);
        ASSERT_TRUE(ValidatorResources().SetSatellite(italianTables));
        ValidatorSimWindowTest::SetUp();
    }
    void TearDown() override {
        ValidatorSimWindowTest::TearDown();
        ValidatorResources().SetSatellite(nullptr);
    }

    platform::DynLibrary satellite;
    const PantegraResourceTables* italianTables = nullptr;
    std::unique_ptr<uikit::CResourceModule> italian;           // the satellite's texts alone
    uikit::CResourceModule english{ValidatorResourceTables()}; // the built-in ones
};

TEST_P(ItalianWindow, ControlsShowTheirItalianTexts) {
    const TextCase& c = GetParam();
    OpenWindow();
    EXPECT_EQ(window->PaneText(6), italian->String(kIdsPingOk));
    QWidget* root = c.open(window);
    ASSERT_NE(root, nullptr);

    // Each control with a caption in the dialog texts shows the Italian caption.
    int captions = 0;
    if (c.dialogTemplate != 0) {
        if (english.HasDialogText(c.dialogTemplate, 0)) {
            EXPECT_EQ(root->windowTitle(), italian->DialogText(c.dialogTemplate, 0));
        }
        for (const QWidget* w : root->findChildren<QWidget*>()) {
            const int id = uikit::ControlId(w);
            const auto item = static_cast<std::uint32_t>(id);
            if (id <= 0 || !english.HasDialogText(c.dialogTemplate, item)) {
                continue;
            }
            ++captions;
            const QString want = italian->DialogText(c.dialogTemplate, item);
            const QString shown = Caption(w);
            // The communication group puts the device's revision after its "v.".
            const int v = want.indexOf(QStringLiteral("v."));
            if (v >= 0) {
                EXPECT_TRUE(shown.startsWith(want.left(v + 2)))
                    << id << ": " << shown.toStdString();
            } else {
                EXPECT_EQ(shown, want) << "control " << id;
            }
            const QString built = english.DialogText(c.dialogTemplate, item);
            EXPECT_TRUE(want != built || kSameInItalian.contains(built))
                << "control " << id << " keeps its English \"" << built.toStdString() << "\"";
        }
        EXPECT_GT(captions, 0);
    }

    // Labels, headings and list entries: the Italian string is there, the English one is not.
    const QStringList shown = ShownTexts(root);
    for (std::uint32_t id : c.strings) {
        const QString want = italian->String(id);
        const QString built = english.String(id);
        EXPECT_TRUE(Shows(shown, want)) << "string " << id << " \"" << want.toStdString() << "\"";
        if (built != want) {
            EXPECT_FALSE(Shows(shown, built)) << "string " << id << " still shows in English";
        } else {
            EXPECT_TRUE(kSameInItalian.contains(built)) << "string " << id << " untranslated";
        }
    }
    uikit::test::SaveScreenshot(root->isWindow() ? root : window.data(),
                                QStringLiteral("validator_italian_%1").arg(c.name));
    if (root->isWindow()) {
        root->close();
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, ItalianWindow, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TextCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace qv4hd
