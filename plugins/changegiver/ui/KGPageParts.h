// Small helpers the change-giver pages build their controls with.
#pragma once

#include <cstdint>

#include <QComboBox>
#include <QLabel>

#include "ui/KGResources.h"
#include "ui/KGTextIds.h"
#include "uikit/resources.h"

namespace cambiora {

using uikit::WithId;

// The label in front of control `control`: its text is the page's text of the label's id.
inline QLabel* ControlLabel(QWidget* parent, int control) {
    return WithId(new QLabel(parent), kLabelIdOffset + control);
}

// Fills drop-down list `list` with the `count` texts from `firstId` on, in their order.
inline void AddTextItems(QComboBox* list, std::uint32_t firstId, int count) {
    for (int i = 0; i < count; ++i) {
        list->addItem(Text(firstId + static_cast<std::uint32_t>(i)));
    }
}

} // namespace cambiora
