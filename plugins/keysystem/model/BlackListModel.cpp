#include "model/BlackListModel.h"

#include <algorithm>
#include <cstddef>
#include <thread>

#include "model/KeySystemTextIds.h"
#include "model/ReaderInfo.h"
#include "protocol/ProtocolManager.h"

namespace tolvane {
namespace {

constexpr std::uint32_t kModBusEndMark = 0xFFFFFFFFu;
constexpr std::uint32_t kLegacyEndMark = 0;
constexpr std::size_t kModBusColumns = 5;
constexpr std::size_t kMaxColumns = 5;

std::size_t CopiesOf(const std::vector<std::uint32_t>& list, std::uint32_t serial) {
    return static_cast<std::size_t>(std::count(list.begin(), list.end(), serial));
}

// How many of `written`, appended to a list, are missing from the end of `list`: copies of a
// serial there fewer than were sent.
std::size_t MissingAtEnd(const std::vector<std::uint32_t>& list,
                         const std::vector<std::uint32_t>& written) {
    const std::size_t tail = std::min(list.size(), written.size());
    const std::vector<std::uint32_t> end(list.end() - static_cast<std::ptrdiff_t>(tail),
                                         list.end());
    if (end == written) {
        return 0;
    }
    std::size_t missing = 0;
    std::vector<std::uint32_t> counted;
    for (const std::uint32_t serial : written) {
        if (std::find(counted.begin(), counted.end(), serial) != counted.end()) {
            continue;
        }
        counted.push_back(serial);
        const std::size_t sent = CopiesOf(written, serial);
        const std::size_t held = CopiesOf(end, serial);
        missing += sent > held ? sent - held : 0;
    }
    return std::max<std::size_t>(missing, 1);
}

} // namespace

CBlackListModel::CBlackListModel() : CPageModel(PageSlot::BlackList) {
    AfterInit();
}

bool CBlackListModel::IsModBus() const {
    return tolvane::IsModBus(Reader().deviceKind);
}

void CBlackListModel::SetReader(const ReaderContext& reader) {
    CPageModel::SetReader(reader);
    std::size_t columns = reader.blackListColumns;
    if (IsModBus()) {
        columns = kModBusColumns;
    }
    columns_ = columns < 1 ? 1 : (columns > kMaxColumns ? kMaxColumns : columns);
    // A reader that lost capacity: what no longer fits the grid leaves the list.
    if (serials_.size() > Capacity()) {
        serials_.resize(Capacity());
    }
}

std::uint32_t CBlackListModel::EndMark() const {
    return IsModBus() ? kModBusEndMark : kLegacyEndMark;
}

std::uint32_t CBlackListModel::CheckReaderList() const {
    return readerList_ ? 0 : kIdsErrorReadingDevice;
}

std::uint32_t CBlackListModel::CheckAdd() const {
    if (const std::uint32_t refusal = CheckReaderList(); refusal != 0) {
        return refusal;
    }
    return EntryCount() >= Capacity() ? kIdsBlackListFull : 0;
}

std::uint32_t CBlackListModel::CheckSerial(std::uint32_t serial) const {
    // A ModBus reader ends its list at 0xFFFFFFFF: such an entry would hide every one after it.
    if (serial == 0 || serial == EndMark()) {
        return kIdsSerialIsEndMark;
    }
    return 0;
}

BlackListDeleteChoice CBlackListModel::ChooseDelete(int row, int column) const {
    if (const std::uint32_t refusal = CheckReaderList(); refusal != 0) {
        return {refusal, 0};
    }
    if (serials_.empty()) {
        return {kIdsBlackListEmpty, 0};
    }
    if (row < 1 || column < 1) {
        return {kIdsSelectSerialFirst, 0};
    }
    const std::size_t position =
        (static_cast<std::size_t>(column) - 1) * kRows + static_cast<std::size_t>(row);
    if (position > serials_.size()) {
        return {0, 0}; // an empty cell
    }
    return {0, static_cast<std::uint8_t>(position)};
}

std::uint32_t CBlackListModel::CheckEmpty() const {
    if (const std::uint32_t refusal = CheckReaderList(); refusal != 0) {
        return refusal;
    }
    return serials_.empty() ? kIdsBlackListEmpty : 0;
}

void CBlackListModel::ReadList(CProtocolManager& manager, std::chrono::milliseconds pause) {
    ReadEntries(manager, pause, /*stoppable=*/true);
}

void CBlackListModel::ReadEntries(CProtocolManager& manager, std::chrono::milliseconds pause,
                                  bool stoppable) {
    serials_.clear();
    readerList_ = false;
    readFailed_ = false;
    readStopped_ = false;
    endMarkRead_ = false;
    const std::uint32_t endMark = EndMark();
    while (serials_.size() < Capacity()) {
        std::uint32_t serial = 0;
        readStopped_ = stoppable && stopped_ && stopped_();
        if (readStopped_ ||
            manager.ReadBlackListEntry(static_cast<std::uint8_t>(serials_.size()), &serial,
                                       kWaitBlackList.timeoutMs, kWaitBlackList.stepMs) == 0) {
            // The entries so far are only the head of the list: taken as the whole, Add would
            // write over the next entry the reader holds, and Save would lose the rest.
            serials_.clear();
            readFailed_ = true;
            FailedReadButtons();
            return;
        }
        if (serial == endMark) {
            endMarkRead_ = true;
            break;
        }
        serials_.push_back(serial);
        std::this_thread::sleep_for(pause);
    }
    readerList_ = true;
    ReadButtons();
}

void CBlackListModel::FailedReadButtons() {
    buttons_ = BlackListButtons{};
    buttons_.read = true;
    buttons_.load = true;
}

CBlackListModel::ListCheck CBlackListModel::CheckReaderList(CProtocolManager& manager) const {
    // A legacy list is short (at most 100 entries of one request each): read it whole.
    const std::size_t count = serials_.size() + (endMarkRead_ ? 1 : 0);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t serial = 0;
        if (manager.ReadBlackListEntry(static_cast<std::uint8_t>(i), &serial,
                                       kWaitBlackList.timeoutMs, kWaitBlackList.stepMs) == 0) {
            return ListCheck::Unread;
        }
        if (serial != (i < serials_.size() ? serials_[i] : kLegacyEndMark)) {
            return ListCheck::Changed;
        }
    }
    return ListCheck::Same;
}

bool CBlackListModel::MayWrite(CProtocolManager& manager) {
    switch (CheckReaderList(manager)) {
    case ListCheck::Same:
        return true;
    case ListCheck::Changed:
        listChanged_ = true;
        return false;
    case ListCheck::Unread:
        checkUnread_ = true;
        return false;
    }
    return false;
}

bool CBlackListModel::ChangeTakenWhole() const {
    return sent_ && notWritten_ == 0 && notDeleted_ == 0 && remaining_ == 0;
}

void CBlackListModel::ClearReport() {
    listChanged_ = false;
    remaining_ = 0;
    checkUnread_ = false;
    notWritten_ = 0;
    writeAttempts_ = 0;
    notDeleted_ = 0;
    deleteAttempts_ = 0;
    notEmptied_ = false;
    sent_ = false;
    wholeListStop_ = {};
}

void CBlackListModel::ReadButtons() {
    const bool any = !serials_.empty();
    buttons_.read = true;
    buttons_.add = true;
    buttons_.load = true;
    buttons_.save = true;
    buttons_.empty = any;
    buttons_.del = any;
    buttons_.write = false;
}

void CBlackListModel::AddSerial(CProtocolManager& manager, std::uint32_t serial) {
    ClearReport();
    // A ModBus reader appends the serial wherever its list ends; a legacy reader stores it at
    // the position given, so its list must still be the one shown (the reader's list may have
    // changed since it was read, e.g. from a configuration key).
    const std::size_t copies = CopiesOf(serials_, serial);
    if (readerList_ && serials_.size() < Capacity()) {
        if (IsModBus() || MayWrite(manager)) {
            writeAttempts_ = 1;
            sent_ = true;
            if (manager.WriteBlackListEntry(static_cast<std::uint8_t>(serials_.size() + 1), serial,
                                            kWaitBlackList.timeoutMs, kWaitBlackList.stepMs) == 0) {
                notWritten_ = 1;
            }
        }
    }
    ReadList(manager);
    if (IsModBus() && sent_ && notWritten_ == 0 && ListReadWhole() &&
        CopiesOf(serials_, serial) <= copies) {
        notWritten_ = 1; // a request lost on the line: see ListReadWhole
    }
    AfterAddOrDelete();
}

void CBlackListModel::DeleteSerial(CProtocolManager& manager, std::uint8_t position) {
    ClearReport();
    const bool whole = ListReadWhole();
    std::uint32_t serial = 0;
    std::size_t copies = 0;
    if (readerList_ && position >= 1 && position <= serials_.size()) {
        serial = serials_[position - 1];
        copies = CopiesOf(serials_, serial);
        const auto last = static_cast<std::uint8_t>(serials_.size());
        int taken = 1;
        if (IsModBus()) {
            // Deleted by its serial, wherever the reader holds it.
            deleteAttempts_ = 1;
            taken = manager.DeleteBlackListEntry(position, &serials_[position - 1], last,
                                                 kWaitBlackList.timeoutMs, kWaitBlackList.stepMs);
        } else if (MayWrite(manager)) {
            // The entries after it are written one place down from the page's copy.
            deleteAttempts_ = 1;
            taken = manager.DeleteBlackListEntry(position, serials_.data(), last, 0, 0);
        }
        notDeleted_ = taken == 0 ? 1 : 0;
        sent_ = deleteAttempts_ == 1;
    }
    ReadList(manager);
    if (IsModBus() && sent_ && notDeleted_ == 0 && whole && ListReadWhole() &&
        CopiesOf(serials_, serial) >= copies) {
        notDeleted_ = 1; // a request lost on the line: see ListReadWhole
    }
    AfterAddOrDelete();
}

void CBlackListModel::EmptyList(CProtocolManager& manager) {
    ClearReport();
    // The reader's list may have grown since the page read it (a configuration key adds to
    // it): what the reader holds now is deleted, not the page's copy. This read is part of the
    // write: a close does not stop it.
    ReadEntries(manager, kReadPause, /*stoppable=*/false);
    if (!readerList_) {
        notEmptied_ = true;
        AfterEmpty();
        return;
    }
    std::vector<std::uint32_t> held = serials_;
    const auto last = static_cast<std::uint8_t>(held.size());
    deleteAttempts_ = held.size();
    sent_ = true; // every entry the list held is deleted in turn
    for (std::size_t n = held.size(); n >= 1; --n) {
        const auto entry = static_cast<std::uint8_t>(n);
        const int taken =
            IsModBus()
                ? manager.DeleteBlackListEntry(entry, &held[n - 1], last, kWaitBlackList.timeoutMs,
                                               kWaitBlackList.stepMs)
                : manager.DeleteBlackListEntry(entry, held.data(), entry, 0, 0);
        if (taken == 0) {
            notDeleted_ = n; // this one and those before it, which were not sent
            break;
        }
    }
    ReadList(manager);
    // Whatever the reader still holds (a delete it did not take, a serial added meanwhile); a
    // list read back says it better than the deletions not taken.
    remaining_ = readerList_ ? serials_.size() : 0;
    if (readerList_) {
        notDeleted_ = 0;
    }
    AfterEmpty();
}

void CBlackListModel::WriteWholeList(CProtocolManager& manager) {
    ClearReport();
    const std::vector<std::uint32_t> written = serials_;
    writeAttempts_ = serials_.size();
    sent_ = true;
    for (std::size_t i = 0; i < serials_.size(); ++i) {
        // A reader without room (a ModBus reader's list is full) refuses the serial, and one
        // that stopped answering would make every following one wait out its time-out: the
        // write ends at the first serial not taken.
        if (manager.WriteBlackListEntry(static_cast<std::uint8_t>(i + 1), serials_[i],
                                        kWaitBlackList.timeoutMs, kWaitBlackList.stepMs) == 0) {
            notWritten_ = serials_.size() - i; // this one and those after it, not sent
            wholeListStop_ = {i + 1, serials_[i]};
            break;
        }
    }
    ReadList(manager);
    // A ModBus reader appends each serial to its list.
    if (IsModBus() && notWritten_ == 0 && ListReadWhole()) {
        notWritten_ = MissingAtEnd(serials_, written); // a request lost: see ListReadWhole
    }
    AfterWriteWholeList();
}

void CBlackListModel::AfterInit() {
    // The page is built anew for a reader (perhaps another one): its list is read again first.
    readerList_ = false;
    readFailed_ = false;
    ClearReport();
    buttons_ = BlackListButtons{};
    buttons_.read = true;
    buttons_.load = true;
    buttons_.save = true;
}

void CBlackListModel::AfterAddOrDelete() {
    if (readFailed_) {
        return; // the failed read's buttons stay
    }
    buttons_.load = true;
    buttons_.save = true;
    buttons_.write = false;
}

void CBlackListModel::AfterEmpty() {
    if (readFailed_) {
        return; // the failed read's buttons stay
    }
    buttons_.load = true;
    buttons_.save = false;
    buttons_.write = false;
}

void CBlackListModel::AfterSave() {
    if (readFailed_) {
        return; // the failed read's buttons stay
    }
    buttons_.load = true;
    buttons_.save = false;
    buttons_.write = false;
}

void CBlackListModel::AfterWriteWholeList() {
    if (readFailed_) {
        return; // the failed read's buttons stay
    }
    const bool any = !serials_.empty();
    buttons_.read = true;
    buttons_.load = true;
    buttons_.empty = any;
    buttons_.del = any;
    buttons_.add = serials_.size() < Capacity();
    buttons_.save = false;
    buttons_.write = false;
}

bool CBlackListModel::SaveFile(const std::string& path, std::string* error) const {
    return SaveBlackListFile(path, serials_, error);
}

BlackListFileContent CBlackListModel::LoadFile(const std::string& path) {
    // Refused as Add refuses them: a serial this reader cannot list.
    BlackListFileContent content = LoadBlackListFile(path, Capacity(), EndMark());
    if (!content.Ok()) {
        return content;
    }
    serials_ = content.serials;
    readerList_ = false; // the file's list, not the reader's
    readFailed_ = false;
    buttons_.read = true;
    buttons_.load = true;
    buttons_.empty = false;
    buttons_.add = false;
    buttons_.del = false;
    buttons_.save = false;
    buttons_.write = true;
    return content;
}

} // namespace tolvane
