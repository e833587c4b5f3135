#include "host/main_frame.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include "common/ui_language.h"
#include "host/application_look.h"
#include "host/artwork.h"
#include "host/frame_extents.h"
#include "host/frame_placement.h"
#include "host/host_resources.h"
#include "host/host_update_check.h"
#include "host/keyboard_indicators.h"
#include "host/pantegra_app.h"
#include "platform/registry.h"
#include "platform/shell_open.h"
#include "platform/volumes.h"
#include "uikit/mdi_child.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"
#include "uikit/wait_cursor.h"

namespace pantegra {
namespace {

constexpr int kIndicatorIntervalMs = 250;
const char* const kIndicatorKeys[3] = {"status.caps", "status.num", "status.scroll"};

// Commands whose id is also the id of another string: their prompts are keyed texts.
const char* KeyedPrompt(int id) {
    switch (id) {
    case kIdViewCustomize:
        return "prompt.customize";
    case kIdWindowsDialog:
        return "prompt.windows";
    default:
        return nullptr;
    }
}

// The frame's restored geometry, kept for the next start: what a restore from the maximised
// start returns to.
constexpr const char* kUserGeometryValues[4] = {"FrameLeft", "FrameTop", "FrameWidth",
                                                "FrameHeight"};
// Far beyond any screen, and small enough that no edge of the rectangle overflows.
constexpr std::int32_t kMostCoordinate = 1 << 20;
constexpr std::int32_t kMostSize = 1 << 16;

std::optional<QRect> ReadUserGeometry() {
    std::int32_t v[4] = {};
    for (int i = 0; i < 4; ++i) {
        const auto value = platform::Registry::QueryDword(platform::Hive::CurrentUser,
                                                          kWorkspaceKey, kUserGeometryValues[i]);
        if (!value) {
            return std::nullopt;
        }
        v[i] = static_cast<std::int32_t>(*value); // the place may lie left of or above 0
    }
    const auto within = [](std::int32_t x, std::int32_t low, std::int32_t high) {
        return x >= low && x <= high;
    };
    if (!within(v[0], -kMostCoordinate, kMostCoordinate) ||
        !within(v[1], -kMostCoordinate, kMostCoordinate) || !within(v[2], 1, kMostSize) ||
        !within(v[3], 1, kMostSize)) {
        return std::nullopt;
    }
    return QRect(v[0], v[1], v[2], v[3]);
}

void WriteUserGeometry(const QRect& r) {
    const std::int32_t v[4] = {r.x(), r.y(), r.width(), r.height()};
    for (int i = 0; i < 4; ++i) {
        platform::Registry::SetDword(platform::Hive::CurrentUser, kWorkspaceKey,
                                     kUserGeometryValues[i], static_cast<std::uint32_t>(v[i]));
    }
}

// The screens less their panels, the primary screen's first.
QList<QRect> WorkAreas() {
    QList<QRect> workAreas;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary != nullptr) {
        workAreas << primary->availableGeometry();
    }
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary) {
            workAreas << screen->availableGeometry();
        }
    }
    return workAreas;
}

} // namespace

CMainFrame::CMainFrame(const uikit::CResourceModule& texts)
    : texts_(texts), mdiArea_(new QMdiArea(this)), applicationLook_(ReadApplicationLook()),
      office2007Colour_(kIdAppLookOffice2007Blue), bridge_(this) {
    // Caption, system menu, sizing border and minimize box: the frame cannot be maximised
    // with a caption button.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(texts.String(kIdsAppName));
    setWindowIcon(ProgramIcon());
    setCentralWidget(mdiArea_);
    // Device windows step down the client area and may reach beyond it; as in any MDI client,
    // scroll bars bring their lower parts (and their Cancel buttons) into reach.
    mdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    ApplyApplicationLookStyle(StyleForLook(applicationLook_, office2007Colour_));
    BuildMenus();
    BuildToolBar();
    BuildStatusBar();
    OnUpdateApplicationLook();
    RestoreUserToolBars();
    RestoreBarsState();

    SetCommandHandler(kIdAppExit, [this] { close(); });
    exitTimer_ = new QTimer(this);
    exitTimer_->setSingleShot(true);
    connect(exitTimer_, &QTimer::timeout, this, [this] { OnExitLimit(); });
    SetCommandHandler(kIdViewCustomize, [this] { OnViewCustomize(); });
    SetCommandHandler(kIdWindowsDialog, [this] { OnWindowsDialog(); });
    SetCommandHandler(kIdCheckForUpdates, [this] { OnCheckForUpdates(); });
    for (const int id : {kIdHelpTopics, kIdHelp, kIdContextHelp}) {
        SetCommandHandler(id, [this] { OnHelp(); });
    }
    for (int id = kIdAppLookWin2000; id <= kIdAppLookOffice2007Aqua; ++id) {
        SetCommandHandler(id, [this, id] { OnApplicationLook(id); });
    }
}

CMainFrame::~CMainFrame() {
    StopDeviceNotifications();
    bridge_.Detach();
    // The windows still open go with the area, after this object has stopped being a frame.
    *alive_ = false;
}

QAction* CMainFrame::MakeCommand(int id, const QString& text) {
    auto* action = new QAction(text, this);
    action->setStatusTip(Prompt(id));
    connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
    commands_[id] = action;
    return action;
}

QString CMainFrame::Prompt(int id) const {
    if (const char* key = KeyedPrompt(id)) {
        return texts_.Text(key);
    }
    return texts_.String(static_cast<std::uint32_t>(id));
}

QAction* CMainFrame::AddCommand(QMenu* menu, int id) {
    QAction* action = MakeCommand(id, texts_.DialogText(kMainMenu, static_cast<std::uint32_t>(id)));
    menu->addAction(action);
    return action;
}

namespace {

// The commands that open a connection (a window's session, a ping, a firmware update).
constexpr int kOpeningCommands[] = {kIdFileNew, kIdFirmwareUpdate};

bool OpensAConnection(int id) {
    return std::find(std::begin(kOpeningCommands), std::end(kOpeningCommands), id) !=
           std::end(kOpeningCommands);
}

} // namespace

void CMainFrame::OfferOpeningCommands() {
    for (const int id : kOpeningCommands) {
        if (QAction* command = Command(id)) {
            command->setEnabled(!ExitUnderWay());
        }
    }
}

void CMainFrame::RunCommand(int id) {
    // While the exit waits, a window it stopped may still have a worker that holds the id of
    // the ccTalk session it ended: a session started now could be handed that id, and the
    // worker's next exchange would reach the device behind it. Nothing opens a connection then.
    if (ExitUnderWay() && OpensAConnection(id)) {
        return;
    }
    const auto it = handlers_.find(id);
    if (it != handlers_.end() && it->second) {
        const auto handler = it->second; // the handler may replace itself
        handler();
    }
}

void CMainFrame::BuildMenus() {
    QMenu* file = menuBar()->addMenu(texts_.Text("menu.file"));
    AddCommand(file, kIdFileNew)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    file->addSeparator();
    AddCommand(file, kIdAppExit);

    QMenu* view = menuBar()->addMenu(texts_.Text("menu.view"));
    toolbarsMenu_ = view->addMenu(texts_.DialogText(kMainMenu, kIdViewToolbars));
    commands_[kIdViewToolbars] = toolbarsMenu_->menuAction();
    toolbarsMenu_->menuAction()->setStatusTip(Prompt(kIdViewToolbars));
    connect(toolbarsMenu_, &QMenu::aboutToShow, this, [this] { FillToolbarsMenu(); });
    QAction* statusBarCommand = AddCommand(view, kIdViewStatusBar);
    statusBarCommand->setCheckable(true);
    statusBarCommand->setChecked(true);
    SetCommandHandler(kIdViewStatusBar, [this, statusBarCommand] {
        statusBar()->setVisible(statusBarCommand->isChecked());
    });
    connect(view, &QMenu::aboutToShow, this,
            [this, statusBarCommand] { statusBarCommand->setChecked(statusBar()->isVisible()); });

    QMenu* look = view->addMenu(texts_.Text("menu.applook"));
    look->menuAction()->setStatusTip(texts_.Text("prompt.applook"));
    looks_ = new QActionGroup(this);
    looks_->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    QMenu* office2007 = nullptr;
    for (int id = kIdAppLookWin2000; id <= kIdAppLookOffice2007Aqua; ++id) {
        if (id == kIdAppLookOffice2007Blue) {
            office2007 = look->addMenu(texts_.Text("menu.office2007"));
            office2007->menuAction()->setStatusTip(texts_.Text("prompt.office2007"));
        }
        QAction* item = AddCommand(id < kIdAppLookOffice2007Blue ? look : office2007, id);
        item->setCheckable(true);
        looks_->addAction(item);
    }
    connect(view, &QMenu::aboutToShow, this, [this] { OnUpdateApplicationLook(); });

    QMenu* tools = menuBar()->addMenu(texts_.Text("menu.tools"));
    languageAction_ = AddCommand(tools, kIdLanguage);
    languageAction_->setMenu(new QMenu(this));
    connect(tools, &QMenu::aboutToShow, this, [this] { OnUpdateLanguageMenu(); });
    AddCommand(tools, kIdFirmwareUpdate);

    windowMenu_ = menuBar()->addMenu(texts_.Text("menu.window"));
    connect(windowMenu_, &QMenu::aboutToShow, this, [this] { FillWindowMenu(); });
    MakeCommand(kIdWindowsDialog, texts_.String(kIdsWindowsDialog));

    QMenu* help = menuBar()->addMenu(texts_.Text("menu.help"));
    AddCommand(help, kIdHelpTopics);
    help->addSeparator();
    AddCommand(help, kIdAppAbout);
    help->addSeparator();
    AddCommand(help, kIdCheckForUpdates);

    // Accelerators without a menu item: F1 opens the help, Shift+F1 the context help.
    QAction* f1 = MakeCommand(kIdHelp, QString());
    f1->setShortcut(QKeySequence(Qt::Key_F1));
    addAction(f1);
    MakeCommand(kIdViewCustomize, texts_.String(kIdsCustomize));
}

void CMainFrame::BuildToolBar() {
    toolBar_ = new QToolBar(texts_.String(kIdsStandardToolbar), this);
    toolBar_->setObjectName(QStringLiteral("StandardToolBar"));
    toolBar_->setProperty("toolBarId", kStandardToolBarId);
    toolBar_->setIconSize(QSize(16, 16));
    toolBar_->setAllowedAreas(Qt::AllToolBarAreas);
    addToolBar(Qt::TopToolBarArea, toolBar_);

    QAction* newCommand = commands_.at(kIdFileNew);
    newCommand->setIcon(ToolbarIcon(ToolbarPicture::New));
    newCommand->setToolTip(texts_.Text("tip.new"));
    toolBar_->addAction(newCommand);
    toolBar_->addSeparator();
    QAction* about = commands_.at(kIdAppAbout);
    about->setIcon(ToolbarIcon(ToolbarPicture::About));
    about->setToolTip(texts_.Text("tip.about"));
    toolBar_->addAction(about);
    QAction* contextHelp = MakeCommand(kIdContextHelp, texts_.Text("tip.contexthelp"));
    contextHelp->setIcon(ToolbarIcon(ToolbarPicture::ContextHelp));
    contextHelp->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F1));
    toolBar_->addAction(contextHelp);

    // The toolbar's own button for customising it.
    auto* more = new QToolButton(toolBar_);
    more->setPopupMode(QToolButton::InstantPopup);
    more->setArrowType(Qt::DownArrow);
    more->setAutoRaise(true);
    auto* moreMenu = new QMenu(more);
    moreMenu->addAction(commands_.at(kIdViewCustomize));
    more->setMenu(moreMenu);
    toolBar_->addWidget(more);
}

void CMainFrame::BuildStatusBar() {
    statusBar()->addWidget(new QLabel(texts_.Text("status.ready"), this), 1);
    for (int i = 0; i < 3; ++i) {
        auto* indicator = new QLabel(this);
        indicator->setAlignment(Qt::AlignCenter);
        indicator->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        const QString text = texts_.Text(kIndicatorKeys[i]);
        indicator->setMinimumWidth(indicator->fontMetrics().horizontalAdvance(text) + 12);
        statusBar()->addPermanentWidget(indicator);
        indicators_[i] = indicator;
    }
    UpdateIndicators();
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this] { UpdateIndicators(); });
    timer->start(kIndicatorIntervalMs);
}

void CMainFrame::UpdateIndicators() {
    const platform::LockKeys keys = ReadKeyboardIndicators();
    const bool on[3] = {keys.capsLock, keys.numLock, keys.scrollLock};
    for (int i = 0; i < 3; ++i) {
        indicators_[i]->setText(on[i] ? texts_.Text(kIndicatorKeys[i]) : QString());
    }
}

QAction* CMainFrame::Command(int id) const {
    const auto it = commands_.find(id);
    return it == commands_.end() ? nullptr : it->second;
}

void CMainFrame::SetCommandHandler(int id, std::function<void()> handler) {
    handlers_[id] = std::move(handler);
}

void CMainFrame::OnApplicationLook(int id) {
    uikit::CWaitCursor wait;
    const auto look = static_cast<std::uint32_t>(id);
    if (look >= kIdAppLookOffice2007Blue && look <= kIdAppLookOffice2007Aqua) {
        office2007Colour_ = look;
    }
    ApplyApplicationLookStyle(StyleForLook(look, office2007Colour_));
    applicationLook_ = look;
    OnUpdateApplicationLook();
    // Frame and children repainted at once.
    update();
    for (QWidget* child : findChildren<QWidget*>()) {
        child->update();
    }
    WriteApplicationLook(look);
}

void CMainFrame::OnUpdateApplicationLook() {
    for (QAction* item : looks_->actions()) {
        item->setChecked(false);
    }
    if (QAction* current = Command(static_cast<int>(applicationLook_));
        current != nullptr && looks_->actions().contains(current)) {
        current->setChecked(true);
    }
}

QMenu* CMainFrame::LanguageMenu() const {
    return languageAction_->menu();
}

void CMainFrame::OnUpdateLanguageMenu() {
    auto* menu = new QMenu(this);
    if (language_ != nullptr) {
        language_->FindLanguages();
        auto* group = new QActionGroup(menu);
        const auto& languages = language_->Languages();
        for (std::size_t i = 0; i < languages.size(); ++i) {
            const unsigned id = kFirstLanguageCommand + static_cast<unsigned>(i);
            QAction* item =
                menu->addAction(QString::fromStdString(GetLanguageDisplayName(languages[i])));
            item->setCheckable(true);
            item->setChecked(languages[i] == language_->CurrentLanguage());
            item->setData(id);
            item->setStatusTip(texts_.Text("prompt.language"));
            group->addAction(item);
            connect(item, &QAction::triggered, this, [this, id] { OnLanguage(id); });
        }
    }
    QMenu* old = languageAction_->menu();
    languageAction_->setMenu(menu);
    languageAction_->setEnabled(true);
    if (old != nullptr) {
        old->deleteLater();
    }
}

void CMainFrame::OnLanguage(unsigned commandId) {
    if (language_ == nullptr || commandId < kFirstLanguageCommand ||
        commandId > kLastLanguageCommand) {
        return;
    }
    const auto notice = language_->OnLanguageCommand(commandId, [this] {
        return texts_.String(kIdsRestartNotice)
            .arg(QString::fromUtf8(kApplicationName))
            .toStdString();
    });
    if (notice) {
        uikit::MessageBox(this, QString::fromStdString(*notice), uikit::MsgButtons::Ok,
                          uikit::MsgIcon::Information);
    }
}

void CMainFrame::OnCheckForUpdates() {
    CHostUpdateCheck check(this, texts_);
    check.CheckForUpdates();
}

void CMainFrame::OnHelp() {
    const std::string path = language_ != nullptr ? language_->HelpFilePath() : std::string();
    std::error_code ec;
    if (path.empty() || !std::filesystem::exists(path, ec)) {
        // No help file in any language: say so in the interface language, not with the
        // system's text for a missing file and a path the user cannot act on.
        uikit::MessageBox(this, texts_.String(kIdsNoHelpInstalled), uikit::MsgButtons::Ok,
                          uikit::MsgIcon::Information);
        return;
    }
    std::string error;
    if (!platform::ShellOpen(path, &error)) {
        uikit::MessageBox(this, QString::fromStdString(error));
    }
}

bool CMainFrame::OnDeviceChange(std::uint8_t event) {
    if (app_ == nullptr) {
        return true;
    }
    for (const auto& [name, device] : app_->Devices()) {
        // Looked up each time: the export is optional and bound by no one else.
        if (const auto change = device->Module().Function<DeviceChangeFn>(kDeviceChangeName)) {
            change(event);
        }
    }
    return true;
}

bool CMainFrame::StartDeviceNotifications(std::chrono::milliseconds rescan) {
    StopDeviceNotifications();
    const uikit::CUiBridge bridge = bridge_;
    watcher_ = std::make_unique<platform::CVolumeWatcher>(
        [this, bridge](platform::VolumeEvent event, const platform::RemovableVolume&) {
            const std::uint8_t code =
                event == platform::VolumeEvent::Arrival ? kDeviceArrived : kDeviceRemoved;
            bridge.Post([this, code] { OnDeviceChange(code); });
        },
        rescan);
    return watcher_->Start();
}

void CMainFrame::StopDeviceNotifications() {
    if (watcher_) {
        watcher_->Stop();
        watcher_.reset();
    }
}

void CMainFrame::FillWindowMenu() {
    windowMenu_->clear();
    const QList<QMdiSubWindow*> windows = mdiArea_->subWindowList(QMdiArea::CreationOrder);
    int number = 1;
    for (QMdiSubWindow* window : windows) {
        QAction* item = windowMenu_->addAction(
            QStringLiteral("&%1 %2").arg(number++).arg(window->windowTitle()));
        item->setCheckable(true);
        item->setChecked(window == mdiArea_->activeSubWindow());
        item->setStatusTip(texts_.Text("prompt.window"));
        connect(item, &QAction::triggered, this,
                [this, window] { mdiArea_->setActiveSubWindow(window); });
    }
    if (!windows.isEmpty()) {
        windowMenu_->addSeparator();
    }
    windowMenu_->addAction(commands_.at(kIdWindowsDialog));
}

QRect CMainFrame::StartGeometry(const QRect& workArea) {
    return workArea;
}

void CMainFrame::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) {
        return;
    }
    // A platform may tell one change of state twice; the frame is placed once per restore.
    if (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) {
        away_ = true;
        placingRestored_ = false;
    } else if (away_ && windowState() == Qt::WindowNoState) {
        away_ = false;
        placingRestored_ = true;
        placeRequests_ = 0;
        // A platform that placed the frame before telling its state sends no geometry after,
        // and the geometry it told then passed for the maximised one: the frame asks at once
        // for the geometry it is to return to, the user's, fitted to the border it has now.
        QTimer::singleShot(0, this, [this] {
            const QWindow* window = windowHandle();
            if (placingRestored_ && placeRequests_ == 0 && userGeometry_.isValid() &&
                window != nullptr && windowState() == Qt::WindowNoState) {
                ++placeRequests_;
                setGeometry(
                    PlaceFrameInWorkArea(userGeometry_, CurrentFrameExtents(*window), WorkAreas()));
            }
            PlaceRestoredFrame();
        });
    }
}

bool CMainFrame::event(QEvent* event) {
    const bool handled = QMainWindow::event(event);
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
        if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
            awayGeometry_ = geometry();
        } else {
            PlaceRestoredFrame();
            if (windowState() == Qt::WindowNoState && isVisible()) {
                userGeometry_ = geometry();
            }
        }
    }
    return handled;
}

void CMainFrame::PlaceRestoredFrame() {
    // A window manager that keeps changing what it was asked for is left to it.
    constexpr int kMostRequests = 4;
    const QWindow* window = windowHandle();
    if (!placingRestored_ || window == nullptr || !isVisible() ||
        windowState() != Qt::WindowNoState) {
        return;
    }
    if (placeRequests_ == 0 && geometry() == awayGeometry_) {
        return; // the window manager's geometry is yet to come
    }
    const QRect placed =
        PlaceFrameInWorkArea(geometry(), CurrentFrameExtents(*window), WorkAreas());
    if (placed == geometry() || placeRequests_ >= kMostRequests) {
        placingRestored_ = false;
        return;
    }
    ++placeRequests_;
    setGeometry(placed);
}

void CMainFrame::ShowAtStart() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect workArea = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // The geometry is what the frame returns to when the user restores it: the one the user
    // gave it before the program last closed, moved onto a screen when it is off them all (the
    // screens may have changed since), else the whole work area. Shown maximised, the window
    // manager fits the frame, title bar and border included, into the work area; restored, the
    // frame is fitted once the border is known (PlaceRestoredFrame).
    const std::optional<QRect> user = ReadUserGeometry();
    userGeometry_ =
        user ? PlaceFrameInWorkArea(*user, QMargins(), WorkAreas()) : StartGeometry(workArea);
    setGeometry(userGeometry_);
    showMaximized();
}

namespace {

// Set on a window of the area once the frame hears when it goes.
constexpr const char* kWatchedForExit = "pantegraWatchedForExit";

} // namespace

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (exitStopped_ && !exitForced_) {
        event->ignore(); // the exit has stopped the windows: it goes once it has said so
        return;
    }
    if (!exitForced_ && !CloseChildWindows()) {
        event->ignore();
        return;
    }
    SaveBarsState();
    if (userGeometry_.isValid()) {
        WriteUserGeometry(userGeometry_);
    }
    QMainWindow::closeEvent(event);
}

bool CMainFrame::CloseChildWindows() {
    exitPending_ = false;
    bool waiting = false;
    // A window's close may ask the user, and while its question is up another window may go:
    // each is looked at only while it is still there.
    QList<QPointer<QMdiSubWindow>> subs;
    for (QMdiSubWindow* sub : mdiArea_->subWindowList(QMdiArea::CreationOrder)) {
        subs << sub;
    }
    for (const QPointer<QMdiSubWindow>& sub : subs) {
        if (sub.isNull()) {
            continue; // gone while an earlier window asked
        }
        if (!sub->property(kWatchedForExit).toBool()) {
            sub->setProperty(kWatchedForExit, true);
            connect(sub, &QObject::destroyed, [this, alive = alive_] {
                if (*alive) {
                    OnChildWindowGone();
                }
            });
        }
        if (sub->isHidden()) {
            // Closed already: a device window hidden while its device work ends (or a loop
            // above it ends) still says its outcome before it goes, so the exit waits for it.
            waiting = waiting || qobject_cast<uikit::CMdiChild*>(sub->widget()) != nullptr;
            continue;
        }
        auto* device = qobject_cast<uikit::CMdiChild*>(sub->widget());
        const bool agreed = device != nullptr ? device->RequestClose() : sub->close();
        if (!agreed) {
            exitTimer_->stop(); // the exit the user has seen refused is over
            OfferOpeningCommands();
            return false;
        }
        // A device window still shown is waiting for its workers.
        waiting = waiting || (!sub.isNull() && !sub->isHidden());
    }
    exitPending_ = waiting;
    OfferOpeningCommands();
    // The exit never waits for ever: the limit runs from the first time it found a window
    // still closing (a window that goes meanwhile asks again, without a new limit).
    if (!waiting) {
        exitTimer_->stop();
    } else if (!exitTimer_->isActive()) {
        exitTimer_->start(exitLimit_);
    }
    return !waiting;
}

void CMainFrame::OnExitLimit() {
    if (!exitPending_ && !exitStopped_) {
        return;
    }
    if (QApplication::activeModalWidget() != nullptr) {
        // A window's own box is up (what its close did or did not carry out): the frame goes
        // once it has been answered, never under it.
        exitTimer_->start(kExitRecheck);
        return;
    }
    if (!exitStopped_) {
        // Every window still there: one that its own limit hid while its device work still ends
        // has not finished either. What each still does on its device stops now, at its next
        // exchange, so that the program ends within moments.
        exitStopped_ = true;
        exitPending_ = false;
        OfferOpeningCommands();
        exitStoppedAt_ = std::chrono::steady_clock::now();
        for (QMdiSubWindow* sub : mdiArea_->subWindowList(QMdiArea::CreationOrder)) {
            auto* child = qobject_cast<uikit::CMdiChild*>(sub->widget());
            exitStops_.push_back({child, sub->windowTitle(),
                                  child != nullptr ? child->StopForExit() : QStringList()});
        }
    }
    // An exchange on the line when the windows stopped may still end a write whole: the box
    // waits for it, so that it names only what was not completed.
    const bool onTheLine = std::any_of(exitStops_.begin(), exitStops_.end(), [](const ExitStop& s) {
        return !s.window.isNull() && !s.window->ExitStopSettled();
    });
    if (onTheLine && std::chrono::steady_clock::now() - exitStoppedAt_ < kExitSettleLimit) {
        exitTimer_->start(kExitRecheck);
        return;
    }
    SayExitAndClose();
}

void CMainFrame::SayExitAndClose() {
    // What that leaves undone is named.
    QStringList names;
    for (ExitStop& stop : exitStops_) {
        QStringList undone = stop.undone;
        if (!stop.window.isNull()) {
            undone << stop.window->TakeExitOutcome();
        }
        if (undone.isEmpty()) {
            names << stop.title;
        }
        for (const QString& what : undone) {
            names << texts_.String(kIdsExitWorkNotCompleted).arg(stop.title, what);
        }
    }
    exitStops_.clear();
    const QPointer<CMainFrame> alive(this);
    if (!names.isEmpty()) {
        uikit::MessageBox(
            this, texts_.String(kIdsExitWithoutWindows).arg(names.join(QStringLiteral("\n"))),
            uikit::MsgButtons::Ok, uikit::MsgIcon::Warning);
    }
    if (alive.isNull()) {
        return;
    }
    // Their workers end at their next exchange as the program ends; the user is no longer kept.
    exitForced_ = true;
    close();
}

void CMainFrame::OnChildWindowGone() {
    if (!exitPending_) {
        return;
    }
    // The area forgets the window once its deletion is over.
    QTimer::singleShot(0, this, [this] {
        if (exitPending_) {
            close();
        }
    });
}

} // namespace pantegra
