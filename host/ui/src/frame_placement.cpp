/*
 * Moves and shrinks a window so that its outer frame lies inside one work area.
 * PlaceFrameInWorkArea returns the client rectangle unchanged when its frame already fits an area
 * or no area is given. Otherwise it picks the area sharing the most with the title-bar strip, then
 * with the whole frame, then the first area. It caps the frame's size to that area, clamps its
 * position, and removes the margins again to return a client rectangle.
 */
#include "host/frame_placement.h"

#include <algorithm>
#include <cstdint>

namespace pantegra {
namespace {

std::int64_t AreaOf(const QRect& r) {
    // An invalid rectangle, such as an empty intersection, has area 0; the 64-bit product keeps a
    // large width times height from overflowing int.
    return r.isValid() ? static_cast<std::int64_t>(r.width()) * r.height() : 0;
}

// The index of the work area sharing the most with `part`, or -1 when none shares any.
qsizetype MostOf(const QRect& part, const QList<QRect>& workAreas) {
    qsizetype best = -1;
    std::int64_t bestShared = 0;
    for (qsizetype i = 0; i < workAreas.size(); ++i) {
        const std::int64_t shared = AreaOf(workAreas[i].intersected(part));
        // The strict comparison leaves a tie with the earliest area.
        if (shared > bestShared) {
            best = i;
            bestShared = shared;
        }
    }
    return best;
}

} // namespace

QRect PlaceFrameInWorkArea(const QRect& client, const QMargins& frameMargins,
                           const QList<QRect>& workAreas) {
    const QRect frame = client.marginsAdded(frameMargins);
    for (const QRect& area : workAreas) {
        if (area.contains(frame)) {
            return client;
        }
    }
    if (workAreas.isEmpty()) {
        return client;
    }
    // The strip is at least one pixel high, so a zero top margin still yields a rectangle that can
    // overlap an area.
    const QRect titleBar(frame.left(), frame.top(), frame.width(), std::max(frameMargins.top(), 1));
    qsizetype target = MostOf(titleBar, workAreas);
    if (target < 0) {
        target = MostOf(frame, workAreas);
    }
    // When neither the strip nor the frame overlaps any area, the first area is used.
    const QRect area = workAreas[std::max<qsizetype>(target, 0)];
    const int width = std::min(frame.width(), area.width());
    const int height = std::min(frame.height(), area.height());
    // With the width capped to the area, the upper bound is never below the lower; e.g. area x
    // 0..1920 and a 400-wide frame at 1800 moves to 1520.
    const int left = std::clamp(frame.left(), area.left(), area.left() + area.width() - width);
    const int top = std::clamp(frame.top(), area.top(), area.top() + area.height() - height);
    return QRect(left, top, width, height).marginsRemoved(frameMargins);
}

} // namespace pantegra
