// The change-giver window in an offscreen host frame, with small pages that record what the
// window asks of them. Each page edits one number of the image (the asset number, which no
// device owns) through a line edit with a range check.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "image_files.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempDir.h"
#include "ui/KGMainDialog.h"
#include "ui/KGPage.h"
#include "ui/KGTextIds.h"
#include "uikit/file_dialog.h"
#include "uikit/grid_ctrl.h"
#include "uikit/test/application.h"
#include "uikit/test/event_wait.h"
#include "uikit/test/message_box_recorder.h"

namespace cgtest {

using namespace cambiora;

inline const char* SlotName(KGPageSlot slot) {
    constexpr const char* kNames[] = {"Status", "Protocols", "Notes", "Coins", "Prices", "Tubes"};
    return kNames[static_cast<int>(slot)];
}

struct PageLog {
    std::vector<std::string> calls;
    std::set<KGPageSlot> refusing; // pages whose value is out of range when stored
};

class RecordingPage : public CKGPage {
public:
    RecordingPage(KGPageSlot slot, PageLog& log) : CKGPage(slot), log_(log) {
        auto* layout = new QVBoxLayout(this);
        edit = new QLineEdit(this);
        layout->addWidget(edit);
    }
    void ImageToControls() override {
        log_.calls.push_back(std::string("show ") + SlotName(Slot()));
        value_ = MainWindow()->Image().U32(image::kAssetNumber);
        UpdateData(false);
    }
    bool ControlsToImage() override {
        log_.calls.push_back(std::string("store ") + SlotName(Slot()));
        if (log_.refusing.count(Slot()) != 0) {
            edit->setText(QStringLiteral("1000000"));
        }
        const bool ok = UpdateData(true);
        MainWindow()->Image().SetU32(image::kAssetNumber, value_);
        return ok;
    }
    QLineEdit* edit = nullptr;

protected:
    void DoDataExchange(uikit::CDataExchange& dx) override {
        uikit::DDX_Text(dx, edit, value_, 0u, 999999u);
    }

private:
    PageLog& log_;
    std::uint32_t value_ = 0;
};

inline CKGPageSet RecordingPages(PageLog& log, std::initializer_list<KGPageSlot> which) {
    CKGPageSet set;
    for (KGPageSlot slot : which) {
        set.pages[slot] = [&log, slot](CKGMainDialog&) { return new RecordingPage(slot, log); };
    }
    return set;
}

inline CKGPageSet AllRecordingPages(PageLog& log) {
    return RecordingPages(log,
                          {KGPageSlot::Tubes, KGPageSlot::Prices, KGPageSlot::Coins,
                           KGPageSlot::NotesCashless, KGPageSlot::Protocols, KGPageSlot::Status});
}

// Answers file dialogs in place of the user and keeps what they asked.
class FileChoices {
public:
    FileChoices() {
        previous_ = uikit::SetFileDialogHook([this](const uikit::FileDialogRequest& r) {
            asked.push_back(r);
            if (answers.empty()) {
                return std::optional<QString>();
            }
            std::optional<QString> answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }
    ~FileChoices() { uikit::SetFileDialogHook(previous_); }
    std::deque<std::optional<QString>> answers; // nothing: Cancel
    std::vector<uikit::FileDialogRequest> asked;

private:
    uikit::FileDialogHook previous_;
};

// A window opened as instance `instance` lies whole inside the area: at `where`, its place on
// the cascade, when it fits there, else on a place nearer the top.
inline void ExpectCascadePlace(const QMdiArea& area, const QMdiSubWindow& sub, QPoint where,
                               int instance) {
    const QRect client = area.viewport()->rect();
    const QRect placed = sub.geometry();
    EXPECT_TRUE(client.contains(placed)) << instance;
    if (client.contains(QRect(where, placed.size()))) {
        EXPECT_EQ(placed.topLeft(), where) << instance;
    } else {
        EXPECT_LT(placed.y(), where.y()) << instance;
    }
}

struct Closes {
    static inline int hooks = 0;
    static inline int releases = 0;
    static void Release(void*) { ++releases; }
    static void Hook(CKGMainDialog*) { ++hooks; }
};

class WindowFixture : public ::testing::Test {
protected:
    WindowFixture() {
        area = new QMdiArea(&frame);
        frame.setCentralWidget(area);
        frame.resize(1100, 800);
        frame.show();
        Closes::hooks = Closes::releases = 0;
    }
    ~WindowFixture() override { CloseWindows(); }

    void CloseWindows() {
        for (QMdiSubWindow* sub : area->subWindowList()) {
            delete sub;
        }
    }

    // A window on `path`, read and shown like the plug-in's start does; null when the read
    // failed (the window is then gone).
    CKGMainDialog* Open(const std::string& path, bool onDevice, const CKGPageSet& pages,
                        std::uint16_t instance = 1) {
        auto* window = new CKGMainDialog(pages);
        window->SetStart({&frame, 0, &Closes::Release, nullptr, instance});
        window->closeHook = &Closes::Hook;
        window->SetWatchInterval(std::chrono::milliseconds(10));
        window->SetFile(path, onDevice);
        if (!window->ReadConfiguration()) {
            delete window;
            return nullptr;
        }
        EXPECT_TRUE(window->ShowModeless());
        return window;
    }

    // After an amount was typed into (row, col) of a page's grid: with an empty `refusal` it
    // is taken without a word and stored; else it is refused at once with `refusal`, the focus
    // left on the cell, and the store refuses it again.
    void ExpectTypedAmount(CKGPage* page, uikit::CGridCtrl* grid, int row, int col,
                           const char* refusal) {
        if (*refusal == '\0') {
            EXPECT_TRUE(boxes.Texts().empty());
            EXPECT_TRUE(page->ControlsToImage());
            return;
        }
        ASSERT_EQ(boxes.Texts().size(), 1u);
        EXPECT_EQ(boxes.Texts().front(), refusal);
        EXPECT_EQ(grid->GetFocusCell().row, row);
        EXPECT_EQ(grid->GetFocusCell().col, col);
        EXPECT_FALSE(page->ControlsToImage());
        EXPECT_EQ(boxes.Texts().back(), refusal);
    }

    static QString Pane(CKGMainDialog* window, int pane) {
        return window->StatusPane(pane)->text();
    }

    uikit::test::ApplicationScope app;
    testsupport::TempDir dir;
    QMainWindow frame;
    QMdiArea* area = nullptr;
    uikit::test::MessageBoxRecorder boxes{uikit::IDOK};
    FileChoices files;
    PageLog log;
};

// The device's disk as a stand-in volume of $PANTEGRA_VOLUMES, taken away and brought back.
class DeviceMessages : public WindowFixture {
protected:
    DeviceMessages() : volumes_("PANTEGRA_VOLUMES", dir.File("volumes")) {
        std::filesystem::create_directories(dir.File("volumes"));
        std::filesystem::create_directories(dir.File("away"));
        disk = dir.File("volumes/Velmora");
        std::filesystem::create_directories(disk);
        WriteImage(disk + "/Config.KG6", 1000);
    }
    void Unplug() { std::filesystem::rename(disk, dir.File("away/Velmora")); }
    void Plug() { std::filesystem::rename(dir.File("away/Velmora"), disk); }
    bool WaitForBoxes(std::size_t n) {
        return uikit::test::WaitFor([&] { return boxes.Boxes().size() >= n; });
    }

    testsupport::ScopedEnv volumes_;
    std::string disk;
};

} // namespace cgtest
