/*
 * Reads the currency list and, when it yields no names, reports why at most once for each caller's
 * flag: the too-large text naming the file and its size bound, or the missing-or-damaged text.
 */
#include "ui/CurrencyListLoad.h"

#include <QDir>

#include "model/KeySystemTextIds.h"
#include "platform/whole_file.h"
#include "pluginsupport/CurrencyList.h"
#include "ui/KeySystemTexts.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"

namespace tolvane {

std::optional<std::vector<std::string>> LoadCurrencyList(QWidget* owner, const std::string& path,
                                                         bool& said) {
    CurrencyListRead read = ReadCurrencyListFile(path);
    // The flag lives with the caller and is set before the box opens, so repeated loads stay
    // silent after the first report.
    if (!read.names && !said) {
        said = true;
        if (read.tooLarge) {
            uikit::MessageBox(
                owner,
                Text(kIdsCurrencyFileTooLarge)
                    .arg(QDir::toNativeSeparators(QString::fromStdString(path)),
                         QString::fromStdString(platform::SizeBoundText(kMaxCurrencyListBytes))));
        } else {
            uikit::MessageBox(owner, KeySystemResources(), kIdsCurrencyFileMissing);
        }
    }
    return std::move(read.names);
}

} // namespace tolvane
