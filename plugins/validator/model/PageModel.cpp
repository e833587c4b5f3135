/*
 * Reads and writes the six pages in their fixed orders. Each pass works on a private copy of the
 * window's context, so the settings one page shares reach only the pages after it in the same
 * pass. Exchange wraps each write exchange and turns a failed one into a line-lost verdict,
 * through a poll or through the unit guard.
 */
#include "model/PageModel.h"

#include "serilon/Serilon.h"

namespace qv4hd {

bool CPageSet::ReadAll(const PageContext& windowContext, const PageProgress& progress) {
    PageContext context = windowContext; // takes what each page read shares with the next
    bool all = true;
    for (PageSlot slot : kReadOrder) {
        if (context.StopRequested()) {
            return false;
        }
        if (progress) {
            progress(slot);
        }
        CQV7PageModel* model = Model(slot);
        if (model == nullptr) {
            // An absent page is skipped and does not make the result false.
            continue;
        }
        const bool ok = model->ReadFromDevice(context);
        // Settings are shared even after a failed read, so later pages still get this page's
        // settings.
        model->ShareSettings(context);
        if (ok) {
            continue;
        }
        all = false;
        // A failed page followed by a failed poll ends the read. When a page fails but the device
        // still answers, the rest are read.
        if (context.StopRequested() || CCT_SimplePoll(context.session) == 0) {
            return false;
        }
    }
    return all;
}

bool Exchange(const PageContext& context, const std::function<bool()>& exchange) {
    if (context.StopRequested() || context.LineLost()) {
        return false;
    }
    if (context.unit) {
        if (context.unit->Send(exchange)) {
            return true;
        }
        if (context.lineLost && context.unit->GetVerdict() == CUnitGuard::Verdict::NoUnit) {
            *context.lineLost = true;
        }
        return false;
    }
    if (exchange()) {
        return true;
    }
    if (context.lineLost && !context.StopRequested() && CCT_SimplePoll(context.session) == 0) {
        *context.lineLost = true;
    }
    return false;
}

bool CPageSet::WriteAll(const PageContext& windowContext, const PageProgress& progress,
                        std::vector<PageSlot>* unwritten) {
    PageContext context = windowContext; // takes what each page written shares with the next
    // When the context has no line-lost flag, the write makes one, so a silent device still stops
    // the remaining pages.
    if (!context.lineLost) {
        context.lineLost = std::make_shared<std::atomic<bool>>(false);
    }
    bool all = true;
    auto at = kWriteOrder.begin();
    for (; at != kWriteOrder.end(); ++at) {
        if (context.StopRequested() || context.LineLost() || context.UnitRefused()) {
            all = false;
            break;
        }
        const PageSlot slot = *at;
        if (progress) {
            progress(slot);
        }
        CQV7PageModel* model = Model(slot);
        if (model == nullptr) {
            continue;
        }
        const bool ok = slot == PageSlot::Tuning ? model->ReadFromDevice(context)
                                                 : model->WriteToDevice(context);
        model->ShareSettings(context);
        all = all && ok;
    }
    // Suppose Coins meets the silence. The loop then breaks at Sorting, so the list starts one
    // step back at Coins and names Coins, Sorting and Channels, each only if it writes. A flag
    // already set on entry breaks at the first page, and the list starts there.
    if (context.LineLost() && unwritten != nullptr) {
        // The page that met the silence, and those after it, that write to this device (the
        // Tuning page's turn only reads).
        for (auto page = at == kWriteOrder.begin() ? at : at - 1; page != kWriteOrder.end();
             ++page) {
            const CQV7PageModel* model = Model(*page);
            if (*page != PageSlot::Tuning && model != nullptr && model->Writes(context)) {
                unwritten->push_back(*page);
            }
        }
    }
    return all;
}

PageSnapshots CPageSet::Snapshots() const {
    PageSnapshots out;
    for (std::size_t i = 0; i < kPageCount; ++i) {
        if (models_[i]) {
            // Each built page is cloned into a shared, read-only copy; absent pages stay null.
            out[i] = models_[i]->Clone();
        }
    }
    return out;
}

} // namespace qv4hd
