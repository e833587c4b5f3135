// Texts of a module: its string table and the texts of its dialogs and menus, compiled in, and
// the satellite libraries that supply the same tables in another language.
//
// Every module (the host and each plug-in) owns one CResourceModule built from its own tables;
// a plug-in's texts are never looked up in the host's tables. A satellite is a shared library
// that exports one C function, PANTEGRA_SATELLITE_EXPORT_NAME, returning its tables; the
// module's language loader opens it and installs its tables with SetSatellite. A look-up asks
// the satellite first and falls back to the built-in text when the satellite lacks the item.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QString>

#include "platform/resource_tables.h"

class QWidget;

namespace uikit {

// The texts one module answers with. Look-ups may come from any thread; SetSatellite is
// normally called once at start, before windows exist.
class CResourceModule {
public:
    // `builtIn` is copied; the module does not keep pointers into it.
    explicit CResourceModule(const ResourceTables& builtIn);
    ~CResourceModule();
    CResourceModule(const CResourceModule&) = delete;
    CResourceModule& operator=(const CResourceModule&) = delete;

    // Makes the satellite's tables answer first; nullptr goes back to the built-in texts.
    // The tables are copied. Returns false, changing nothing, for tables of another ABI
    // version or with null entry arrays where a count is given.
    bool SetSatellite(const ResourceTables* satellite);
    bool HasSatellite() const;

    // The string with this id: the satellite's, else the built-in one, else an empty text.
    QString String(std::uint32_t id) const;
    bool HasString(std::uint32_t id) const;
    // The text of control `item` of dialog (or menu) `owner`; item 0 is the caption.
    QString DialogText(std::uint32_t owner, std::uint32_t item) const;
    bool HasDialogText(std::uint32_t owner, std::uint32_t item) const;
    // The text stored under `key`.
    QString Text(std::string_view key) const;

    // Sets the caption of `dialog` (item 0) and the text of every descendant widget carrying a
    // control id (SetControlId) from the texts of dialog `dialogId`. Widgets without a text in
    // the tables keep theirs. Buttons, labels, group boxes and line edits are known.
    void ApplyDialogTexts(QWidget* dialog, std::uint32_t dialogId) const;

    // What the built-in tables hold, so a satellite can be checked against them.
    std::vector<std::uint32_t> BuiltInStringIds() const;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> BuiltInDialogItems() const;
    std::vector<std::string> BuiltInKeys() const;

private:
    struct Tables;
    std::shared_ptr<const Tables> Satellite() const;

    std::unique_ptr<const Tables> builtIn_;
    struct SatelliteSlot;
    std::unique_ptr<SatelliteSlot> satellite_;
};

// Control ids: the numbers under which a dialog's controls are known in its texts.
void SetControlId(QWidget* control, int id);
int ControlId(const QWidget* control); // 0 when none was set
// `widget` with control id `id`, for building a dialog's controls in one expression.
template <class W> W* WithId(W* widget, int id) {
    SetControlId(widget, id);
    return widget;
}
// The first descendant of `dialog` carrying that id, or nullptr.
QWidget* FindControl(const QWidget* dialog, int id);

} // namespace uikit
