// Message boxes: one function for every box the system shows, with a hook that tests set to
// see the text and give the answer. Call it on the user-interface thread only.
#pragma once

#include <cstdint>
#include <functional>

#include <QString>

class QWidget;

namespace uikit {

class CResourceModule;

enum class MsgButtons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
enum class MsgIcon { None, Error, Question, Warning, Information };

// The button pressed, with the values Windows programs know.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

struct MessageBoxRequest {
    QWidget* owner = nullptr;
    QString text;
    QString caption;
    MsgButtons buttons = MsgButtons::Ok;
    MsgIcon icon = MsgIcon::None;
    std::uint32_t stringId = 0; // the string-table id the text came from, 0 for a plain text
};

// Answers in place of the user: returns the button "pressed".
using MessageBoxHook = std::function<int(const MessageBoxRequest&)>;

// Installs `hook` for every later box of this module (an empty hook shows real boxes again)
// and returns the hook it replaces.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

// Shows `text` and returns the button pressed. Without a hook a modal QMessageBox over
// `owner`; its caption is `caption`, or the application's display name when empty. A box
// closed without a button (window close) answers IDCANCEL where Cancel is offered, else the
// box's only or first button.
int MessageBox(QWidget* owner, const QString& text, MsgButtons buttons = MsgButtons::Ok,
               MsgIcon icon = MsgIcon::None, const QString& caption = {});

// The same with string `stringId` of `resources`.
int MessageBox(QWidget* owner, const CResourceModule& resources, std::uint32_t stringId,
               MsgButtons buttons = MsgButtons::Ok, MsgIcon icon = MsgIcon::None);

} // namespace uikit
