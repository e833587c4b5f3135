// The user-interface language of one module (the host program or a device plug-in): chosen
// once at start, shown through a satellite library of the module's texts, listed for the
// host's Language menu, and followed by a copy of that language's help file.
//
// A satellite is a shared library beside the module named after it with the language's
// three-letter abbreviation appended ("pantegraITA.so" beside "pantegra",
// "PanTegra-TolvaneITA.so" beside "PanTegra-Tolvane.so"). It exports the module's text tables
// (platform/resource_tables.h) and carries a version block whose translation table names its
// language. Its tables are handed to the module's resources through the resource sink.
//
// The host and the plug-ins use this one class with different options (see
// HostLanguageOptions and PluginLanguageOptions). No Qt here; user-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/dynload.h"

struct PantegraResourceTables;

namespace pantegra {

// Commands of the Language menu: 0x6F00 + index into Languages().
inline constexpr unsigned kFirstLanguageCommand = 0x6F00;
inline constexpr unsigned kLastLanguageCommand = 0x6FFF;
inline constexpr const char* kLanguageIdValue = "LanguageId";
// The host's registry section (key names are case-insensitive, so the plug-ins' spelling
// "PanTegra" names the same key).
inline constexpr const char* kHostProfileKey = "Software\\Velmora Group\\Pantegra";

// The languages the environment offers, in the order they are tried after the registry.
struct EnvironmentLanguages {
    std::uint16_t userUi = 0;
    std::uint16_t systemUi = 0;
    std::uint16_t userDefault = 0;
    std::uint16_t systemDefault = 0;

    // From the environment variables and the system's locale settings.
    static EnvironmentLanguages FromSystem();
};

struct UiLanguageOptions {
    // HKCU keys whose REG_DWORD "LanguageId" is tried first, in order.
    std::vector<std::string> languageKeys;
    // Where a choice in the Language menu is written (host only).
    std::string profileKey;
    // Satellite stem when the module name is empty: this file in the program's folder.
    std::string fallbackModuleFile;
    // Whether the built-in language counts as an installed language (host: yes).
    bool listOwnLanguage = true;
    // Help files: "<stem><ABC>.chm" is copied over "<stem>.chm" in the module's folder.
    std::string helpStem;
    // The program whose version block gives the built-in language; empty: the running one.
    std::string programPath;
    // The environment's languages; unset: read from the system at the start-up choice.
    std::optional<EnvironmentLanguages> environment;
};

// The host: its own section for "LanguageId", its program file as the module.
UiLanguageOptions HostLanguageOptions();
// A plug-in: the host's "LanguageId" first, then its own section's; its fixed file name in
// the program's folder when it has no module name; its help stem ("PanTegra-Tolvane").
UiLanguageOptions PluginLanguageOptions(const std::string& ownProfileKey,
                                        const std::string& fallbackModuleFile,
                                        const std::string& helpStem);

class CUiLanguage {
public:
    // Installs a satellite's tables into the module's resources, or the built-in texts again
    // for nullptr; false when the tables are refused.
    using ResourceSink = std::function<bool(const PantegraResourceTables*)>;
    // Shows a message box with an OK button.
    using MessageSink = std::function<void(const std::string&)>;

    explicit CUiLanguage(UiLanguageOptions options);
    // Gives the resources back to the module's own texts and frees the satellite.
    ~CUiLanguage();
    CUiLanguage(const CUiLanguage&) = delete;
    CUiLanguage& operator=(const CUiLanguage&) = delete;

    void SetResourceSink(ResourceSink sink) { resourceSink_ = std::move(sink); }
    void SetMessageSink(MessageSink sink) { messageSink_ = std::move(sink); }
    // The module's full path (a plug-in's registered "Pathname"); the host sets none and
    // uses its program file.
    void SetModuleName(const std::string& path) { moduleName_ = path; }
    const std::string& ModuleName() const { return moduleName_; }

    // The start-up choice: "LanguageId" of each registry key, the environment's languages,
    // then the built-in language (which always succeeds).
    void SelectStartupLanguage();
    // Tries `langId`, then its primary language alone, then the primary language with the
    // default sublanguage.
    bool TryLanguage(std::uint16_t langId);
    // Loads the satellite of CurrentLanguage(); the built-in language needs none.
    bool LoadLanguage();
    void FreeLanguageDll();
    // Rebuilds Languages(): the built-in language (host only), then the language of every
    // satellite file found beside the module, by file name.
    void FindLanguages();
    // Copies "<stem><ABC>.chm" over "<stem>.chm" when the current language is installed.
    // The copy goes beside the module, or into $XDG_DATA_HOME/pantegra/ when the module's
    // folder is not writable. Without "<stem><ABC>.chm" there is nothing to copy: true, no
    // message. A failed copy shows the system's error text and returns false.
    bool InstallHelpFile();
    // Where the help file in force is: the data-folder copy when the module's folder is not
    // writable and such a copy exists, else "<stem>.chm" beside the module. Empty without a
    // module name.
    std::string HelpFilePath() const;

    // The Language menu's command `commandId`: when it names an installed language other
    // than the current one, writes it as "LanguageId", loads it just long enough to call
    // `restartNotice` (which reads the restart text from the resources then in force), and
    // goes back to the current language. Returns the notice to show; nothing when the
    // command changed nothing.
    std::optional<std::string> OnLanguageCommand(unsigned commandId,
                                                 const std::function<std::string()>& restartNotice);

    const std::vector<std::uint16_t>& Languages() const { return languages_; }
    std::uint16_t CurrentLanguage() const { return currentLanguage_; }
    std::uint16_t OwnLanguage() const { return ownLanguage_; }
    bool HasSatellite() const { return satellite_.IsLoaded(); }
    // The satellite loaded now; empty when none.
    const std::string& SatellitePath() const { return satellitePath_; }

    // The path of the satellite for `abbreviation` ("ITA").
    std::string SatellitePathFor(const std::string& abbreviation) const;

private:
    // The file the satellite names are built from.
    std::string SatelliteStem() const;
    std::string ModuleFolder() const;
    bool InstallTables(const PantegraResourceTables* tables);
    void ShowMessage(const std::string& text) const;

    UiLanguageOptions options_;
    std::string moduleName_;
    std::vector<std::uint16_t> languages_;
    std::uint16_t ownLanguage_ = 0;
    std::uint16_t currentLanguage_ = 0;
    platform::DynLibrary satellite_;
    std::string satellitePath_;
    ResourceSink resourceSink_;
    MessageSink messageSink_;
};

// The language of the first entry of a module file's version translation table; 0 when the
// file has no block or an empty table.
std::uint16_t GetFileLanguage(const std::string& path);
// The system's user-interface language (the system's locale settings); 0 when none.
std::uint16_t GetSystemUiLanguage();
// The Language menu's text for `langId`: its native name, else its English name, else
// "<id> - ???".
std::string GetLanguageDisplayName(std::uint16_t langId);

} // namespace pantegra
