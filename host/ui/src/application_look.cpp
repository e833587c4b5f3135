/*
 * Turns an application-look command id into a Qt style name and palette, applies them to the whole
 * application, and keeps the chosen id under the current user's workspace key. StyleForLook first
 * maps an id outside the look range onto the remembered Office 2007 colour. It then takes a style
 * name through Available, which falls back to Fusion, and builds the palette with LightPalette or
 * DarkPalette. ApplyApplicationLookStyle wraps the created style in CLookStyle before installing
 * it, and sets the palette whether or not the style could be created.
 */
#include "host/application_look.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include "host/command_ids.h"
#include "host/look_style.h"
#include "platform/registry.h"

namespace pantegra {
namespace {

// An edit, list or grid the user cannot change shows the window's face, not the white (or dark)
// of one waiting for input: setting a role for every group gave disabled fields the base colour
// too.
void ShowDisabledFieldsOnTheWindow(QPalette& p, const QColor& window) {
    // Only the Disabled group is changed here, so both palettes call this last, after their Base
    // for every group; called earlier, that all-group Base would overwrite it.
    p.setColor(QPalette::Disabled, QPalette::Base, window);
}

// A light palette from a window colour, a highlight and the colour of buttons.
QPalette LightPalette(QColor window, QColor button, QColor highlight, QColor highlightText) {
    // This QPalette constructor derives every role, bevel shades included, from the button and
    // window colours; the calls below then override, in all groups, only the roles they name.
    QPalette p(button, window);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::Base, Qt::white);
    // lighter(104) gives alternating rows a shade 4% brighter than the window.
    p.setColor(QPalette::AlternateBase, window.lighter(104));
    p.setColor(QPalette::WindowText, Qt::black);
    p.setColor(QPalette::Text, Qt::black);
    p.setColor(QPalette::ButtonText, Qt::black);
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, highlightText);
    p.setColor(QPalette::ToolTipBase, QColor(255, 255, 225));
    p.setColor(QPalette::ToolTipText, Qt::black);
    p.setColor(QPalette::Link, QColor(0, 0, 204));
    // The disabled greys come after the all-group text colours, which would otherwise replace
    // them.
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(128, 128, 128));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(128, 128, 128));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(128, 128, 128));
    ShowDisabledFieldsOnTheWindow(p, window);
    return p;
}

// Starts from the default palette and sets each role itself; the bevel roles come from the window
// grey, e.g. Light is window.lighter(150) and Dark is window.darker(160).
QPalette DarkPalette() {
    QPalette p;
    const QColor window(0x53, 0x53, 0x53);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::Button, QColor(0x45, 0x45, 0x45));
    p.setColor(QPalette::Base, QColor(0x3a, 0x3a, 0x3a));
    p.setColor(QPalette::AlternateBase, QColor(0x44, 0x44, 0x44));
    p.setColor(QPalette::WindowText, QColor(0xf0, 0xf0, 0xf0));
    p.setColor(QPalette::Text, QColor(0xf0, 0xf0, 0xf0));
    p.setColor(QPalette::ButtonText, QColor(0xf0, 0xf0, 0xf0));
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Light, window.lighter(150));
    p.setColor(QPalette::Midlight, window.lighter(125));
    p.setColor(QPalette::Mid, window.darker(130));
    p.setColor(QPalette::Dark, window.darker(160));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, QColor(0xe8, 0xa3, 0x3c));
    p.setColor(QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::ToolTipBase, QColor(0x2b, 0x2b, 0x2b));
    p.setColor(QPalette::ToolTipText, QColor(0xf0, 0xf0, 0xf0));
    p.setColor(QPalette::Link, QColor(0x9c, 0xc8, 0xff));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x90, 0x90, 0x90));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x90, 0x90, 0x90));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x90, 0x90, 0x90));
    ShowDisabledFieldsOnTheWindow(p, window);
    return p;
}

// Returns the requested name when QStyleFactory lists it, compared without regard to case, else
// "Fusion"; e.g. asking for "Windows" on a platform without that style yields "Fusion".
QString Available(const char* wanted) {
    const QString name = QString::fromLatin1(wanted);
    return QStyleFactory::keys().contains(name, Qt::CaseInsensitive) ? name
                                                                     : QStringLiteral("Fusion");
}

} // namespace

ApplicationLookStyle StyleForLook(std::uint32_t id, std::uint32_t office2007Colour) {
    // An id outside Win2000..Office2007Aqua becomes office2007Colour when that lies within
    // Office2007Blue..Office2007Aqua, else Office2007Blue; e.g. id 0 with Silver remembered gives
    // the Silver palette.
    if (id < kIdAppLookWin2000 || id > kIdAppLookOffice2007Aqua) {
        id = office2007Colour >= kIdAppLookOffice2007Blue &&
                     office2007Colour <= kIdAppLookOffice2007Aqua
                 ? office2007Colour
                 : static_cast<std::uint32_t>(kIdAppLookOffice2007Blue);
    }
    const QColor white(Qt::white);
    switch (id) {
    case kIdAppLookWin2000: // classic grey, square controls
        return {Available("Windows"),
                LightPalette(QColor(0xd4, 0xd0, 0xc8), QColor(0xd4, 0xd0, 0xc8),
                             QColor(0x0a, 0x24, 0x6a), white)};
    case kIdAppLookOfficeXP: // flat, light grey with a pale blue highlight
        return {Available("Fusion"),
                LightPalette(QColor(0xf7, 0xf6, 0xf3), QColor(0xef, 0xed, 0xde),
                             QColor(0xc1, 0xd2, 0xee), Qt::black)};
    case kIdAppLookWinXP: // beige with the strong XP blue
        return {Available("Windows"),
                LightPalette(QColor(0xec, 0xe9, 0xd8), QColor(0xf4, 0xf3, 0xee),
                             QColor(0x31, 0x6a, 0xc5), white)};
    case kIdAppLookOffice2003: // light blue with the warm orange highlight
        return {Available("Fusion"),
                LightPalette(QColor(0xe3, 0xef, 0xfe), QColor(0xc4, 0xda, 0xfa),
                             QColor(0xff, 0xd5, 0x8d), Qt::black)};
    case kIdAppLookVS2005: // neutral grey-beige with a blue highlight
        return {Available("Fusion"),
                LightPalette(QColor(0xf0, 0xf0, 0xea), QColor(0xe5, 0xe5, 0xdd),
                             QColor(0x31, 0x6a, 0xc5), white)};
    case kIdAppLookOffice2007Black:
        return {Available("Fusion"), DarkPalette()};
    case kIdAppLookOffice2007Silver:
        return {Available("Fusion"),
                LightPalette(QColor(0xe6, 0xe9, 0xee), QColor(0xdd, 0xe1, 0xe7),
                             QColor(0xa5, 0xc3, 0xe8), Qt::black)};
    case kIdAppLookOffice2007Aqua:
        return {Available("Fusion"),
                LightPalette(QColor(0xdb, 0xe8, 0xee), QColor(0xc9, 0xdd, 0xe6),
                             QColor(0x87, 0xc5, 0xdc), Qt::black)};
    // The default also catches any id inside the range that has no case of its own.
    case kIdAppLookOffice2007Blue:
    default:
        return {Available("Fusion"),
                LightPalette(QColor(0xdf, 0xe9, 0xf5), QColor(0xc5, 0xd9, 0xf1),
                             QColor(0xff, 0xe0, 0x8b), Qt::black)};
    }
}

void ApplyApplicationLookStyle(const ApplicationLookStyle& style) {
    // When the name cannot be created the current style stays; the palette below is applied either
    // way.
    if (QStyle* s = QStyleFactory::create(style.styleName)) {
        QApplication::setStyle(new CLookStyle(s));
    }
    QApplication::setPalette(style.palette);
}

std::uint32_t ReadApplicationLook() {
    // A missing value gives kDefaultApplicationLook; a stored value is not range-checked here, as
    // StyleForLook replaces any id outside the looks.
    return platform::Registry::QueryDword(platform::Hive::CurrentUser, kWorkspaceKey,
                                          kApplicationLookValue)
        .value_or(kDefaultApplicationLook);
}

void WriteApplicationLook(std::uint32_t id) {
    platform::Registry::SetDword(platform::Hive::CurrentUser, kWorkspaceKey, kApplicationLookValue,
                                 id);
}

} // namespace pantegra
