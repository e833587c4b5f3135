// Answers the next Connect New Device dialog of the running program with a device and a
// connection ("Autodetect" for both unless said otherwise).
#pragma once

#include <QString>

#include "connect_dialog_answer.h"

namespace entrytest {

inline void ChooseInNextDialog(const QString& device, const QString& connection) {
    hosttest::AnswerNextDialog(device, connection);
}

inline void AutodetectInNextDialog() {
    ChooseInNextDialog(QStringLiteral("Autodetect"), QStringLiteral("Autodetect"));
}

} // namespace entrytest
