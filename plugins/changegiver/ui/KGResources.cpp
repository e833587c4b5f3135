#include "ui/KGResources.h"

#include "ui/KGTextIds.h"
#include "uikit/resources.h"

namespace cambiora {
namespace {

constexpr uikit::DialogEntry kDialogTexts[] = {
    {kWindowTemplate, 0, "Changegiver"},
    {kWindowTemplate, kWindowAudit, "Audit"},
    {kWindowTemplate, kWindowLoadFrom, "Load from..."},
    {kWindowTemplate, kWindowSaveAs, "Save as..."},
    {kWindowTemplate, kWindowRead, "Read from KG6HD"},
    {kWindowTemplate, kWindowWrite, "Write to KG6HD"},
    {kWindowTemplate, kWindowCancel, "Cancel"},
};

} // namespace

const PantegraResourceTables& KGResourceTables() {
    static const PantegraResourceTables tables =
        uikit::MakeResourceTables(BuiltInTexts(), kDialogTexts);
    return tables;
}

uikit::CResourceModule& KGResources() {
    static uikit::CResourceModule resources(KGResourceTables());
    return resources;
}

QString Text(std::uint32_t id) {
    return KGResources().String(id);
}

TextLookup ResourceLookup() {
    return [](std::uint32_t id) { return KGResources().String(id).toStdString(); };
}

} // namespace cambiora
