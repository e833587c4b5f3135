// The "Black List" page without its widgets: the reader's list of refused key serials as the
// page last read it (or loaded it from a file), the grid's size, which buttons the page
// enables after each step, and the device work of its buttons. The reader's own list is the
// reference: every change on the reader is followed by reading the whole list back. A read
// that failed part-way is never taken as the list: the page then holds no list, and Add, Delete
// and Empty (which work on positions of the reader's list) stay refused until a read completes.
//
// Threads: the device functions run on the window's command worker with the bus token held;
// everything else runs on the user-interface thread while it holds the token (or no worker
// runs). No Qt.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "files/BlackListFile.h"
#include "model/PageModel.h"

namespace tolvane {

class CProtocolManager;

// The page's seven buttons, enabled or not.
struct BlackListButtons {
    bool add = false;
    bool del = false;
    bool read = false;
    bool empty = false;
    bool load = false;
    bool save = false;
    bool write = false;
    bool operator==(const BlackListButtons&) const = default;
};

// What Delete Serial does with the grid's focus cell.
struct BlackListDeleteChoice {
    std::uint32_t messageId = 0; // a message instead of a deletion
    std::uint8_t position = 0;   // 1-based entry to delete; 0: nothing to do
};

class CBlackListModel : public CPageModel {
public:
    static constexpr std::size_t kRows = 20;
    static constexpr std::size_t kMaxEntries = 100;
    static constexpr std::chrono::milliseconds kReadPause{20};

    CBlackListModel();

    // The grid's columns: 5 on every ModBus reader, else what the window decided (1 to 5).
    // Entries beyond a capacity that shrank leave the list.
    void SetReader(const ReaderContext& reader) override;

    std::size_t Columns() const { return columns_; }
    std::size_t Capacity() const { return kRows * columns_; }
    const std::vector<std::uint32_t>& Serials() const { return serials_; }
    // The serial that ends the reader's list (ModBus 0xFFFFFFFF, legacy 0): no entry of it.
    std::uint32_t EndMark() const;
    std::size_t EntryCount() const { return serials_.size(); }
    // The last read of the list failed part-way, or Add or Delete could not read it again
    // before writing (the page says so once it is shown).
    // A read the close stopped is no list, but no failure either: nothing is said of it.
    bool ReadFailed() const { return (readFailed_ && !readStopped_) || checkUnread_; }
    // The last Add or Delete found the reader's list other than the one the page showed:
    // nothing was written, and the list was read again (the page says so once it is shown).
    bool ListChanged() const { return listChanged_; }
    // The serials of the last Add or Write Whole List that the reader did not take or that
    // were not sent after one it did not take, and how many there were to send (the page says
    // how many were not written).
    std::size_t NotWritten() const { return notWritten_; }
    // Write Whole List's entry the reader did not take (entry 0: it took them all).
    struct WholeListStop {
        std::size_t entry = 0; // 1-based
        std::uint32_t serial = 0;
    };
    const WholeListStop& WholeListStopped() const { return wholeListStop_; }
    std::size_t WriteAttempts() const { return writeAttempts_; }
    // The serials the reader's list still held when Empty read it back (the page says so).
    std::size_t RemainingAfterEmpty() const { return remaining_; }
    // The deletions of the last Delete or Empty the reader did not take, and how many there
    // were to send; Empty ends at the first one the reader does not take.
    std::size_t NotDeleted() const { return notDeleted_; }
    std::size_t DeleteAttempts() const { return deleteAttempts_; }
    // Empty could not read the reader's list, and so deleted nothing.
    bool NotEmptied() const { return notEmptied_; }
    // The last Add, Delete, Empty or Write Whole List was sent whole and the reader took every
    // part of it (whatever became of the list's read back).
    bool ChangeTakenWhole() const;
    // Forgets what the last device work found (once the page has said it).
    void ClearReport();
    bool IsModBus() const;
    // Grid place of entry i (0-based): row i mod 20 + 1, column i div 20 + 1.
    static std::size_t RowOf(std::size_t index) { return index % kRows + 1; }
    static std::size_t ColumnOf(std::size_t index) { return index / kRows + 1; }

    const BlackListButtons& Buttons() const { return buttons_; }

    // ---- checks before a button's work (user-interface thread) ----
    // Add, Delete and Empty work on positions of the reader's list: each answers the
    // read-failure message while the page holds no complete read of it.
    // Add: 61284 when full, else 0 (the entry dialog may run).
    std::uint32_t CheckAdd() const;
    // A serial typed in the entry dialog: 0 when it may be written, else the message id.
    std::uint32_t CheckSerial(std::uint32_t serial) const;
    // Delete: the grid's focus cell (row and column of the grid, 0 for the headers, -1 none).
    BlackListDeleteChoice ChooseDelete(int row, int column) const;
    // Empty: 61285 for an empty list, else 0.
    std::uint32_t CheckEmpty() const;

    // ---- device work (command worker) ----
    // Asked before each entry a read of the list requests (Read List, and the read back after
    // Add, Delete, Empty and Write Whole List): true stops the read there, as the window closes.
    // A stopped read is no list. Set while no device work runs (empty: never stopped).
    void SetStopCheck(std::function<bool()> stopped) { stopped_ = std::move(stopped); }
    // Reads the reader's list: to the reader's end mark or to capacity, `pause` apart; buttons
    // as after Read List. A read that fails, or is stopped, leaves no list (ReadFailed) and only
    // Read and Load enabled.
    void ReadList(CProtocolManager& manager, std::chrono::milliseconds pause = kReadPause);
    // Writes `serial` after the last entry, then reads back. Nothing is written without a
    // complete read, nor on a legacy reader whose list is no longer the one the page shows
    // (it stores at the position it is given: ListChanged).
    void AddSerial(CProtocolManager& manager, std::uint32_t serial);
    // Deletes entry `position` (1-based), then reads back. A legacy reader moves the entries
    // after it down from the page's copy: nothing is written when its list is no longer the
    // one the page shows (ListChanged).
    void DeleteSerial(CProtocolManager& manager, std::uint8_t position);
    // Reads the reader's list (to its end whatever the stop check says: the deletes work on
    // what it holds), deletes every entry it holds from the last down, then reads back
    // (RemainingAfterEmpty: what it still holds). A deletion the reader does not take ends it:
    // a reader that stopped answering would make every following one wait out its time-out.
    void EmptyList(CProtocolManager& manager);
    // Writes every entry at its position, then reads back; it ends at the first entry the
    // reader does not take, and NotWritten counts that one and those after it.
    void WriteWholeList(CProtocolManager& manager);

    // ---- enabling after a button's work ----
    // After the page is built.
    void AfterInit();
    // After Add or Delete (done or refused with a message).
    void AfterAddOrDelete();
    // After Empty (done or refused).
    void AfterEmpty();
    // After Save (written, failed or cancelled).
    void AfterSave();
    // After Write Whole List's read-back.
    void AfterWriteWholeList();

    // ---- files (user-interface thread) ----
    // Saves the list; false with the reason in `error`.
    bool SaveFile(const std::string& path, std::string* error) const;
    // Loads a file: on success the list becomes the file's and the buttons allow Write Whole
    // List; on an error nothing changes.
    BlackListFileContent LoadFile(const std::string& path);

private:
    // ReadList; with `stoppable` false the stop check is not asked.
    void ReadEntries(CProtocolManager& manager, std::chrono::milliseconds pause, bool stoppable);
    void ReadButtons();
    // No list: only Read and Load.
    void FailedReadButtons();
    // The message for a button whose work needs the reader's list; 0 while the page holds it.
    std::uint32_t CheckReaderList() const;
    // A legacy reader's list read again: still the one the page shows (the same entries, and
    // the end where the page's read found it), changed, or not read.
    enum class ListCheck { Same, Changed, Unread };
    ListCheck CheckReaderList(CProtocolManager& manager) const;
    // Whether the work may write: the list is the one shown; otherwise what was found is noted.
    bool MayWrite(CProtocolManager& manager);
    // The page holds the reader's whole list, read to its end mark. A ModBus command whose
    // request was lost on the line reads as carried out (the reader's coil is clear, and its
    // result register still holds the command before it), and is not sent again lest it be
    // carried out twice: a list read back whole says whether an Add or Delete was taken.
    bool ListReadWhole() const { return readerList_ && endMarkRead_; }

    std::function<bool()> stopped_;
    std::size_t columns_ = 1;
    std::vector<std::uint32_t> serials_;
    BlackListButtons buttons_;
    // The list is the reader's whole list, as the last read found it to its end (not a file's,
    // not a read cut short).
    bool readerList_ = false;
    bool readFailed_ = false;
    bool readStopped_ = false; // the last read was stopped by the stop check
    // The last read stopped at the reader's end mark (not at the grid's capacity).
    bool endMarkRead_ = false;
    bool listChanged_ = false;
    bool checkUnread_ = false;
    bool sent_ = false; // the last change went out (ChangeTakenWhole)
    std::size_t notWritten_ = 0;
    WholeListStop wholeListStop_;
    std::size_t writeAttempts_ = 0;
    std::size_t remaining_ = 0;
    std::size_t notDeleted_ = 0;
    std::size_t deleteAttempts_ = 0;
    bool notEmptied_ = false;
};

} // namespace tolvane
