/*
 * Holds the framework's own messages in English and Italian, keyed by FrameworkText ids. It serves
 * them through one CTranslatedTexts, built from both tables on first use. Callers get a message by
 * id from FrameworkString and fill its %1 and %2 with QString::arg.
 */
#include "uikit/framework_texts.h"

#include "uikit/translated_texts.h"

namespace uikit {
namespace {

// Table keys are the enum's values as plain numbers.
constexpr std::uint32_t Id(FrameworkText id) {
    return static_cast<std::uint32_t>(id);
}

// English is the base table and is handed to CTranslatedTexts apart from the translations. For
// example, FileBeyondBound gets the native path as %1 and the size bound text as %2.
constexpr StringEntry kEnglish[] = {
    {Id(FrameworkText::EnterInteger), "Enter an integer."},
    {Id(FrameworkText::EnterPositiveInteger), "Enter a positive integer."},
    {Id(FrameworkText::EnterIntegerBetween), "Enter an integer between %1 and %2."},
    {Id(FrameworkText::EnterNumber), "Enter a number."},
    {Id(FrameworkText::EnterNumberBetween), "Enter a number between %1 and %2."},
    {Id(FrameworkText::EnterNoMoreThan), "Enter no more than %1 characters."},
    {Id(FrameworkText::ReportNotOpened),
     "The report was written, but it could not be opened:\n%1\n\n%2"},
    {Id(FrameworkText::FileBeyondBound),
     "%1\nis larger than %2, more than any file of this kind: it is not read."},
    {Id(FrameworkText::NotRegularFile),
     "%1\nis not a regular file (it is a folder, a link, a pipe or a device): it is not read."},
};

// Each Italian entry keeps its English twin's placeholders, because callers fill them by number
// whatever the language.
constexpr StringEntry kItalian[] = {
    {Id(FrameworkText::EnterInteger), "Inserire un numero intero."},
    {Id(FrameworkText::EnterPositiveInteger), "Inserire un numero intero positivo."},
    {Id(FrameworkText::EnterIntegerBetween), "Inserire un numero intero tra %1 e %2."},
    {Id(FrameworkText::EnterNumber), "Inserire un numero."},
    {Id(FrameworkText::EnterNumberBetween), "Inserire un numero tra %1 e %2."},
    {Id(FrameworkText::EnterNoMoreThan), "Inserire al massimo %1 caratteri."},
    {Id(FrameworkText::ReportNotOpened),
     "Il report \u00e8 stato scritto, ma non \u00e8 stato possibile aprirlo:\n%1\n\n%2"},
    {Id(FrameworkText::FileBeyondBound),
     "%1\n\u00e8 pi\u00f9 grande di %2, pi\u00f9 di qualsiasi file di questo tipo: non viene "
     "letto."},
    {Id(FrameworkText::NotRegularFile),
     "%1\nnon \u00e8 un file regolare (\u00e8 una cartella, un collegamento, una pipe o un "
     "dispositivo): non viene letto."},
};

constexpr ResourceTables kEnglishTables = MakeResourceTables(kEnglish);
constexpr ResourceTables kItalianTables = MakeResourceTables(kItalian);
// Pairs a QLocale language with its tables; English is the base, so it is not listed here.
constexpr TextTranslation kTranslations[] = {{QLocale::Italian, &kItalianTables}};

} // namespace

const CTranslatedTexts& FrameworkTexts() {
    // A function-local static, so it is built once, on the first call, with thread-safe
    // initialisation.
    static const CTranslatedTexts texts(kEnglishTables, kTranslations);
    return texts;
}

QString FrameworkString(FrameworkText id) {
    return FrameworkTexts().String(static_cast<std::uint32_t>(id));
}

} // namespace uikit
