// The plug-in support's own texts (those no plug-in's tables hold), in the language the program
// set for the framework (uikit/framework_language.h), else English.
#pragma once

#include <cstdint>

#include <QString>

namespace uikit {
class CTranslatedTexts;
}

namespace pluginsupport {

enum class SupportText : std::uint32_t {
    FirmwareFileFilter = 1,  // the firmware file dialog's filter, in the "a|*.x|b|*.*||" form
    FirmwareProgressCaption, // the progress dialog's caption where the plug-in names none
    DeviceAnswersAgain,      // first line of the question below after a lost device came back
    ReadOverEditsQuestion,   // whether to read the device again over edits not written
    MoreChangesNotListed,    // %1 the number of changes a question does not name one by one
    ClosingAfterChange,      // a closed window that waits for a change to reach the device
    ChangeNotCarriedOut,     // %1 a confirmed change a closing window could not send in time
    UnnamedWrite,            // a write on the line that was asked for without a name
    OtherUnitAnswers,        // %1 the serial of the unit that answers, %2 the pages' unit
    ReadOtherUnitQuestion,   // whether to read that other unit over edits not written
    AskWriteToOtherUnit,     // %1 the pages' unit, %2 the unit a write would reach
    OtherUnitOnLine,         // %1 the unit a write was for, %2 the one found: nothing written
    NoUnitOnLine,            // %1 the unit a write was for, none answers: nothing written
    UnconfirmedOtherUnit,    // %1 the unit an unconfirmed write was for, %2 the one found now
    UnconfirmedNoUnit,       // %1 the unit an unconfirmed write was for, none answers now
    CommandOtherUnitOnLine,  // %1 the unit a command was for, %2 the one found: not carried out
};

QString SupportString(SupportText id);

// Every language's tables, for checking them against each other.
const uikit::CTranslatedTexts& SupportTexts();

} // namespace pluginsupport
