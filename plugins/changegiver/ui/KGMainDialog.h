// The change-giver window: one configuration image held in one file (the device's
// "Config.KG6" or a file the user chose), inside the host's MDI area. It owns the image and its
// file, a status bar, the tab control with the pages, and a watcher of removable volumes whose
// events tell it when the device's disk goes and comes back.
//
// Everything runs on the user-interface thread but the watcher, which only hands its events to
// the window through the window's bridge; it is a worker of the window, stopped and joined on
// the close path before the window goes. Every close (Cancel, the close box, the host's "Close
// Window(s)" and its exit) asks first when unsaved edits would be lost. A page is built when its
// tab is first shown; until then the image holds everything it would show, so the window's
// operations pass it by.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/plugin_interface.h"
#include "files/ConfigFile.h"
#include "model/DeviceLink.h"
#include "pluginsupport_ui/DeviceWindow.h"
#include "ui/KGPage.h"

class QLabel;
class QPushButton;
class QStatusBar;

namespace platform {
class CVolumeWatcher;
enum class VolumeEvent;
} // namespace platform

namespace cambiora {

class CKGTabCtrl;

class CKGMainDialog : public pluginsupport::CDeviceWindow {
    Q_OBJECT
public:
    // Run once when a shown window begins to close (or goes without closing first): it takes
    // the window off the plug-in's list of open windows, so no device event reaches it after.
    using CloseHook = void (*)(CKGMainDialog* window);

    explicit CKGMainDialog(const CKGPageSet& pages = LandedPages());
    ~CKGMainDialog() override;

    // ---- set by the plug-in's start before the first read (with SetStart) ----
    CloseHook closeHook = nullptr;
    // The open window on the file a path names, whatever path or link leads to it, or null:
    // "Save as..." never takes a file another window shows (the two would save over each
    // other's changes).
    using WindowOnFileLookup = CKGMainDialog* (*)(const std::string& path);
    WindowOnFileLookup windowOnFile = nullptr;
    // The plug-in's registered path; the audit report's template lies in its folder.
    std::string pluginPath;
    // The window's file, and whether it is the file a ping found on the device's disk (the
    // window is then connected and opened from the device).
    void SetFile(const std::string& path, bool onDevice);
    // How often the window's volume watcher looks at the volumes (tests make it quick).
    void SetWatchInterval(std::chrono::milliseconds interval) { watchInterval_ = interval; }

    // Reads the window's file into the image, asking and reporting with message boxes; true
    // when the image is usable.
    bool ReadConfiguration();

    // Stores every page into the image in page order, a page never built as it would have
    // stored what it showed; false when a page refused a value (its message has been shown and
    // its tab is selected), or when the pages were filled again while a refusal was up (the
    // store stops there: the image holds what was read).
    bool PagesToImage();
    // Fills every page from the image in page order.
    void ImageToPages();
    void UpdateStatusBar();
    // True when the pages hold edits not yet in the image, or the image holds changes not yet
    // in the file (it differs from what was last read from or written to it).
    bool HoldsUnsavedChanges() const;

    // ---- the plug-in's device events (Device_Change) ----
    bool Missing() const { return missing_; }
    // While the device's file is missing the window can neither write nor read, and its
    // caption says so.
    void SetMissing(bool missing);
    bool FileExists() const;
    enum class Reread { Done, Kept, Failed };
    // The file came back: reads it again and fills the pages. When the window holds unsaved
    // changes the user is asked first, in one box that also says the device is back (or that
    // another one came); No keeps them (Kept). Failed: the read failed.
    Reread RereadAfterArrival();
    // The host's word that the window's file is back: RereadAfterArrival, and the window closes
    // when that read fails. While another of the window's disk boxes is up it waits its turn
    // (see TellDisk), and reads nothing if the file has gone again by then.
    void OnFileBack();
    // Closes the window without asking (its file could not be read again).
    void Close() { CloseWindow(); }

    // A volume came or went (from the window's own watcher): the device messages.
    void OnVolumeEvent(platform::VolumeEvent event);

    // ---- buttons ----
    void OnWrite();
    void OnRead();
    void OnSaveAs();
    void OnLoadFrom();
    void OnAudit();

    CKGImage& Image() { return file_.Image(); }
    const CKGImage& Image() const { return file_.Image(); }
    const std::string& FilePath() const { return file_.Path(); }
    std::uint32_t RememberedSerial() const { return file_.RememberedSerial(); }
    const CKGDeviceLink& Link() const { return link_; }
    bool WatchingVolumes() const;

    CKGTabCtrl* Tab() const { return tab_; }
    // The page of `slot`, built now if it was not (it then shows the image); null when the
    // plug-in does not have it.
    CKGPage* Page(KGPageSlot slot) const;
    // The page of `slot` if it was built: a page not built yet shows the image once it is.
    CKGPage* BuiltPage(KGPageSlot slot) const;
    QPushButton* Button(int controlId) const;
    QLabel* StatusPane(int pane) const { return panes_.at(static_cast<std::size_t>(pane)); }

    // The host's "Close Window(s)" and exit: false when the user keeps unsaved edits.
    bool RequestClose() override;

protected:
    // Cancel, Enter and the close box ask before unsaved edits are lost.
    void OnOK() override;
    void OnCancel() override;
    // Starts the volume watcher (a warning when it cannot) and fills the pages before the
    // window takes its place in the host's MDI area.
    void BeforeShow() override;
    void OnClosing(bool writing) override;

private:
    void CreateStatusBar();
    // A page just built: it belongs to this window and shows the image.
    void OnPageBuilt(CKGPage& page);
    // Stores the page of `slot`, never built, into the image as it would have stored what it
    // showed at `shownAt` decimals. Null when that was done (or the plug-in has no such page);
    // else the page, built now, whose store is to refuse an amount that no longer fits.
    CKGPage* StoreUnbuiltPage(KGPageSlot slot, unsigned shownAt);
    // True when the window may close: nothing unsaved, or the user agreed to lose it.
    bool MayClose();
    void LeaveList();
    QWidget* MessageOwner();
    AskFn Asker();
    void Report(const FileOutcome& outcome);
    bool Confirm(std::uint32_t questionId);
    // The window's file as a volume event finds it: readable, and the serial in it.
    FileProbe ProbeFile() const;
    // A device window whose file came back as `probe` found it: what its return means (the
    // device reconnected, or another one), the link told of it; nothing for a window on a
    // chosen file.
    std::optional<std::uint32_t> ArrivalMessage(const FileProbe& probe);
    // Asks whether to read the file that came back, losing the unsaved changes; true for Yes.
    // A device window's answer holds for the file its question named: when the disk holds
    // another configuration by the time it is answered, the question that matches it now is
    // asked instead. Returns of the file told meanwhile are answered with it.
    bool AskRereadOverChanges();

    // What the window has to tell of its disk: a device message, or the file's return.
    struct DiskNotice {
        enum class Kind { Message, FileBack } kind = Kind::Message;
        std::uint32_t message = 0;
    };
    // Tells `notice` now, or, while one of these boxes is up (its loop runs the disk's later
    // events), once it has been answered, in the order they came. When its turn comes a notice
    // looks at the disk as it is then: a message that no longer says what the disk is, or that
    // repeats what the user has just been told, is not shown, and a file gone again is not read.
    void TellDisk(DiskNotice notice);
    // One notice's turn; `told`: the message the last box of these turns said.
    void TellInTurn(const DiskNotice& notice, std::optional<std::uint32_t>& told);
    bool FileBackWaiting() const;

    void FileInSync();
    // The serial number of the device whose configuration the window holds: the device it was
    // opened on, else the one its file held when it was read or written.
    std::uint32_t OwnSerial() const;
    // Writes the image of `target` (the window's file, or a copy of it on the path "Save as..."
    // chose) to its file, asking first when that file holds another device's configuration
    // (and again if it changes while the question is up). False: the user said No, nothing
    // was written; true: the write was tried, and `outcome` says whether it went through.
    bool WriteAsked(CKGConfigFile& target, FileOutcome& outcome);
    // The question before a write over another device's configuration in `path`; true for Yes.
    bool AskWriteOtherDevice(const std::string& path, const SerialInFile& found);
    // Writes the image to the file (asking as WriteAsked does), says how it went and shows
    // the image again. No writes nothing, leaves the pages as they are and gives false; a
    // write that failed is said, leaves the pages as they are and gives false too.
    bool WriteAndShow();
    // The image and what each built page remembers as shown, before the pages are stored for a
    // write.
    struct BeforeStore {
        CKGImage image;
        std::vector<std::pair<CKGPage*, QStringList>> remembered;
        std::uint64_t fills = 0; // the pages' fills until then
    };
    BeforeStore BeforeStoring() const;
    // Puts them back when the write did not happen (a value refused, a question answered No,
    // Write or Save as cancelled or failed): a page never opened keeps its amounts at the decimals
    // it would show them at, unrounded when Decimals is changed back, and the edits stay unsaved.
    // Pages filled again meanwhile (the configuration read again while a question was up) show
    // the image as it is now: nothing is put back then.
    void PutBack(const BeforeStore& before);
    // Says how a write went and shows the image again.
    void ShowWritten(const FileOutcome& outcome);
    // Caption and the Read and Write buttons name where the window reads and writes: the
    // device, or the file it was saved to or opened on; Write waits while the device is away.
    void ShowTarget();

    CKGConfigFile file_;
    CKGDeviceLink link_{false, 0};
    // The image as it was last read from or written to the file.
    CKGImage inFile_;
    std::uint64_t fills_ = 0; // how many times the pages were filled from the image
    bool missing_ = false;
    bool leftList_ = false;
    // A question about the file that came back is on screen.
    bool askingAfterArrival_ = false;
    // The disk's notices waiting for their turn, and whether one is being told.
    std::deque<DiskNotice> diskNotices_;
    bool tellingDisk_ = false;
    // The pages were filled from the image (a page built later fills itself).
    bool pagesFilled_ = false;

    CKGTabCtrl* tab_ = nullptr;
    QStatusBar* statusBar_ = nullptr;
    std::array<QLabel*, 4> panes_{};

    std::chrono::milliseconds watchInterval_{250};
    std::unique_ptr<platform::CVolumeWatcher> watcher_;
};

} // namespace cambiora
