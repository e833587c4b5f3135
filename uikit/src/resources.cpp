// Look-up of a module's texts: satellite first, built-in tables second.
#include "uikit/resources.h"

#include <mutex>
#include <string>
#include <unordered_map>

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVariant>
#include <QWidget>

namespace uikit {

namespace {

// Property under which SetControlId stores a control's id and ControlId reads it back; a widget
// that never had it set reads as 0, because an invalid QVariant converts to 0.
constexpr const char* kControlIdProperty = "uikitControlId";

// The dialog id goes in the high 32 bits and the item in the low 32, so each pair gets its own
// key: owner 2, item 5 gives 0x0000000200000005. BuiltInDialogItems splits keys back the same way.
std::uint64_t DialogKey(std::uint32_t owner, std::uint32_t item) {
    return (static_cast<std::uint64_t>(owner) << 32) | item;
}

// A satellite is accepted only when its ABI version matches and every table with a nonzero count
// has a pointer; an empty table may have a null pointer. The entries themselves are not checked
// here.
bool TablesWellFormed(const ResourceTables& t) {
    return t.abiVersion == PANTEGRA_RESOURCE_ABI_VERSION &&
           (t.stringCount == 0 || t.strings != nullptr) &&
           (t.dialogItemCount == 0 || t.dialogItems != nullptr) &&
           (t.keyedCount == 0 || t.keyed != nullptr);
}

} // namespace

// The tables as maps; an entry without text, or repeating an earlier id, is ignored.
struct CResourceModule::Tables {
    std::unordered_map<std::uint32_t, QString> strings;
    std::unordered_map<std::uint64_t, QString> dialogItems;
    std::unordered_map<std::string, QString> keyed;

    // try_emplace keeps the first entry for a key, so when two string entries share id 7, the
    // earlier one wins. Entries with null text are skipped, and so are keyed entries with a null
    // key.
    explicit Tables(const ResourceTables& t) {
        for (std::uint32_t i = 0; i < t.stringCount; ++i)
            if (t.strings[i].text)
                strings.try_emplace(t.strings[i].id, QString::fromUtf8(t.strings[i].text));
        for (std::uint32_t i = 0; i < t.dialogItemCount; ++i) {
            const DialogEntry& e = t.dialogItems[i];
            if (e.text)
                dialogItems.try_emplace(DialogKey(e.owner, e.item), QString::fromUtf8(e.text));
        }
        for (std::uint32_t i = 0; i < t.keyedCount; ++i)
            if (t.keyed[i].key && t.keyed[i].text)
                keyed.try_emplace(t.keyed[i].key, QString::fromUtf8(t.keyed[i].text));
    }
};

// The mutex guards only the pointer. Readers copy the shared_ptr under the lock and then search
// the maps without it, so a SetSatellite during a look-up keeps the old tables alive until that
// reader drops its copy.
struct CResourceModule::SatelliteSlot {
    mutable std::mutex mutex;
    std::shared_ptr<const Tables> tables;
};

CResourceModule::CResourceModule(const ResourceTables& builtIn)
    : builtIn_(std::make_unique<const Tables>(builtIn)),
      satellite_(std::make_unique<SatelliteSlot>()) {}

CResourceModule::~CResourceModule() = default;

// A null satellite removes the current one and returns true. Ill-formed tables return false and
// leave the current satellite in place. The maps are built before the lock is taken, so the lock
// covers only the swap.
bool CResourceModule::SetSatellite(const ResourceTables* satellite) {
    std::shared_ptr<const Tables> tables;
    if (satellite) {
        if (!TablesWellFormed(*satellite))
            return false;
        tables = std::make_shared<const Tables>(*satellite);
    }
    std::lock_guard lock(satellite_->mutex);
    satellite_->tables = std::move(tables);
    return true;
}

std::shared_ptr<const CResourceModule::Tables> CResourceModule::Satellite() const {
    std::lock_guard lock(satellite_->mutex);
    return satellite_->tables;
}

bool CResourceModule::HasSatellite() const {
    return Satellite() != nullptr;
}

namespace {
template <typename Map, typename Key> const QString* Find(const Map& map, const Key& key) {
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}
} // namespace

// The satellite's text wins; if it has none, the built-in text is used; if neither has one, the
// result is a null QString.
QString CResourceModule::String(std::uint32_t id) const {
    if (const auto sat = Satellite())
        if (const QString* s = Find(sat->strings, id))
            return *s;
    const QString* s = Find(builtIn_->strings, id);
    return s ? *s : QString();
}

// String returns an empty QString both for a missing id and for an entry whose text is empty; this
// tells the two cases apart.
bool CResourceModule::HasString(std::uint32_t id) const {
    const auto sat = Satellite();
    return (sat && sat->strings.count(id)) || builtIn_->strings.count(id);
}

QString CResourceModule::DialogText(std::uint32_t owner, std::uint32_t item) const {
    const std::uint64_t key = DialogKey(owner, item);
    if (const auto sat = Satellite())
        if (const QString* s = Find(sat->dialogItems, key))
            return *s;
    const QString* s = Find(builtIn_->dialogItems, key);
    return s ? *s : QString();
}

bool CResourceModule::HasDialogText(std::uint32_t owner, std::uint32_t item) const {
    const std::uint64_t key = DialogKey(owner, item);
    const auto sat = Satellite();
    return (sat && sat->dialogItems.count(key)) || builtIn_->dialogItems.count(key);
}

QString CResourceModule::Text(std::string_view key) const {
    const std::string k(key);
    if (const auto sat = Satellite())
        if (const QString* s = Find(sat->keyed, k))
            return *s;
    const QString* s = Find(builtIn_->keyed, k);
    return s ? *s : QString();
}

// Item 0 is the window title. Every descendant with a positive control id, however deeply nested,
// gets its text, but only when one exists, so a control with no text keeps what it shows. Widgets
// of other types are left alone.
void CResourceModule::ApplyDialogTexts(QWidget* dialog, std::uint32_t dialogId) const {
    if (!dialog)
        return;
    if (HasDialogText(dialogId, 0))
        dialog->setWindowTitle(DialogText(dialogId, 0));
    const auto children = dialog->findChildren<QWidget*>();
    for (QWidget* w : children) {
        const int id = ControlId(w);
        if (id <= 0 || !HasDialogText(dialogId, static_cast<std::uint32_t>(id)))
            continue;
        const QString text = DialogText(dialogId, static_cast<std::uint32_t>(id));
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            b->setText(text);
        else if (auto* l = qobject_cast<QLabel*>(w))
            l->setText(text);
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            g->setTitle(text);
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setText(text);
    }
}

// Lists only the built-in ids; the order is the unordered_map's own, so it is unspecified.
std::vector<std::uint32_t> CResourceModule::BuiltInStringIds() const {
    std::vector<std::uint32_t> ids;
    for (const auto& [id, text] : builtIn_->strings)
        ids.push_back(id);
    return ids;
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> CResourceModule::BuiltInDialogItems() const {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> items;
    for (const auto& [key, text] : builtIn_->dialogItems)
        items.emplace_back(static_cast<std::uint32_t>(key >> 32),
                           static_cast<std::uint32_t>(key & 0xFFFFFFFFu));
    return items;
}

std::vector<std::string> CResourceModule::BuiltInKeys() const {
    std::vector<std::string> keys;
    for (const auto& [key, text] : builtIn_->keyed)
        keys.push_back(key);
    return keys;
}

void SetControlId(QWidget* control, int id) {
    if (control)
        control->setProperty(kControlIdProperty, id);
}

int ControlId(const QWidget* control) {
    return control ? control->property(kControlIdProperty).toInt() : 0;
}

// Returns the first match in findChildren order. With id 0, that is the first descendant without
// an id.
QWidget* FindControl(const QWidget* dialog, int id) {
    if (!dialog)
        return nullptr;
    const auto children = dialog->findChildren<QWidget*>();
    for (QWidget* w : children)
        if (ControlId(w) == id)
            return w;
    return nullptr;
}

} // namespace uikit
