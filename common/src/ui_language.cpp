/*
 * Chooses, loads and lists one module's user-interface language and places the matching help file.
 * SelectStartupLanguage fills Languages() through FindLanguages, then tries the registry keys, the
 * environment's languages and the built-in language through TryLanguage, which narrows each id and
 * calls LoadLanguage. LoadLanguage and FreeLanguageDll keep satellite_, satellitePath_ and
 * currentLanguage_ together and hand tables to the resource sink. A satellite loaded before
 * SetResourceSink counts as installed without its tables reaching the resources.
 */
#include "common/ui_language.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "platform/file_replace.h"
#include "platform/path_text.h"
#include "platform/locale_table.h"
#include "platform/registry.h"
#include "platform/user_folders.h"
#include "platform/version_block.h"
#include "platform/resource_tables.h"

namespace pantegra {
namespace {

namespace fs = std::filesystem;

// A language id's low ten bits are taken as its primary language and the bits above as its
// sublanguage, which TryLanguage's last attempt sets to kDefaultSublanguage.
constexpr std::uint16_t kPrimaryMask = 0x03FF;
constexpr std::uint16_t kDefaultSublanguage = 0x0400;
constexpr const char* kSatelliteExtension = ".so";
constexpr const char* kHelpExtension = ".chm";

// The path without the extension of its file name (from the file name's last dot).
std::string WithoutExtension(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: "/opt/v1.2/pantegra" comes back whole.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return path;
    }
    return path.substr(0, dot);
}

std::optional<std::string> Abbreviation(std::uint16_t langId) {
    const platform::LanguageInfo* info = platform::FindLanguage(langId);
    // An id the locale table does not know has no abbreviation, so no satellite or help file can
    // be named for it.
    if (info == nullptr) {
        return std::nullopt;
    }
    return std::string(info->abbreviation);
}

using platform::FolderWritable;
using platform::UserDataFolder;

} // namespace

EnvironmentLanguages EnvironmentLanguages::FromSystem() {
    EnvironmentLanguages e;
    e.userUi = platform::UserUiLanguage();
    e.systemUi = GetSystemUiLanguage();
    e.userDefault = platform::UserDefaultLanguage();
    e.systemDefault = platform::SystemDefaultLanguage();
    return e;
}

UiLanguageOptions HostLanguageOptions() {
    UiLanguageOptions o;
    o.languageKeys = {kHostProfileKey};
    o.profileKey = kHostProfileKey;
    o.listOwnLanguage = true;
    o.helpStem = "Pantegra";
    return o;
}

UiLanguageOptions PluginLanguageOptions(const std::string& ownProfileKey,
                                        const std::string& fallbackModuleFile,
                                        const std::string& helpStem) {
    UiLanguageOptions o;
    // The host's section is read first, so a language chosen in the host's menu also decides the
    // plug-in's; the plug-in's built-in language stays out of Languages().
    o.languageKeys = {"Software\\Velmora Group\\PanTegra", ownProfileKey};
    o.fallbackModuleFile = fallbackModuleFile;
    o.listOwnLanguage = false;
    o.helpStem = helpStem;
    return o;
}

CUiLanguage::CUiLanguage(UiLanguageOptions options) : options_(std::move(options)) {
    // programPath defaults to the running program, whose first translation entry gives the
    // built-in language; the host, having no fallback file, is its own module.
    if (options_.programPath.empty()) {
        options_.programPath = platform::ProgramPath();
    }
    ownLanguage_ = GetFileLanguage(options_.programPath);
    if (options_.fallbackModuleFile.empty()) {
        // The host is its own module.
        moduleName_ = options_.programPath;
    }
}

CUiLanguage::~CUiLanguage() {
    FreeLanguageDll();
}

std::string CUiLanguage::SatelliteStem() const {
    if (!moduleName_.empty()) {
        return moduleName_;
    }
    return platform::DirectoryOf(options_.programPath) + "/" + options_.fallbackModuleFile;
}

std::string CUiLanguage::ModuleFolder() const {
    return platform::DirectoryOf(moduleName_);
}

std::string CUiLanguage::SatellitePathFor(const std::string& abbreviation) const {
    // With the stem "/opt/p/PanTegra-Tolvane.so" and "ITA" this gives
    // "/opt/p/PanTegra-TolvaneITA.so".
    return WithoutExtension(SatelliteStem()) + abbreviation + kSatelliteExtension;
}

void CUiLanguage::ShowMessage(const std::string& text) const {
    if (messageSink_) {
        messageSink_(text);
    }
}

bool CUiLanguage::InstallTables(const PantegraResourceTables* tables) {
    return !resourceSink_ || resourceSink_(tables);
}

void CUiLanguage::SelectStartupLanguage() {
    // Languages() is rebuilt first for the menu and InstallHelpFile; a stored DWORD is cut to its
    // low 16 bits, and the first key whose value loads ends the search.
    FindLanguages();
    for (const std::string& key : options_.languageKeys) {
        const auto stored =
            platform::Registry::QueryDword(platform::Hive::CurrentUser, key, kLanguageIdValue);
        if (stored && TryLanguage(static_cast<std::uint16_t>(*stored))) {
            return;
        }
    }
    const EnvironmentLanguages env =
        options_.environment ? *options_.environment : EnvironmentLanguages::FromSystem();
    for (const std::uint16_t candidate :
         {env.userUi, env.systemUi, env.userDefault, env.systemDefault}) {
        if (TryLanguage(candidate)) {
            return;
        }
    }
    currentLanguage_ = ownLanguage_;
    LoadLanguage();
}

bool CUiLanguage::TryLanguage(std::uint16_t langId) {
    // currentLanguage_ keeps the last id tried even on failure, and 0 is never tried. For 0x0810
    // the attempts are 0x0810, 0x0010, 0x0410; for 0x0410 they are 0x0410 and 0x0010; for 0x0010
    // they are 0x0010 and 0x0410.
    currentLanguage_ = langId;
    if (langId == 0) {
        return false;
    }
    if (LoadLanguage()) {
        return true;
    }
    if (langId >= kDefaultSublanguage) {
        currentLanguage_ = static_cast<std::uint16_t>(langId & kPrimaryMask);
        if (LoadLanguage()) {
            return true;
        }
    }
    if ((langId & ~kPrimaryMask) == kDefaultSublanguage) {
        return false;
    }
    currentLanguage_ = static_cast<std::uint16_t>((langId & kPrimaryMask) | kDefaultSublanguage);
    return LoadLanguage();
}

bool CUiLanguage::LoadLanguage() {
    if (currentLanguage_ == ownLanguage_) {
        FreeLanguageDll();
        return true;
    }
    const auto abbreviation = Abbreviation(currentLanguage_);
    if (!abbreviation) {
        return false;
    }
    const std::string path = SatellitePathFor(*abbreviation);
    // The new library is loaded into a local and only takes satellite_'s place once its tables are
    // accepted, so any failure leaves the previous satellite and its texts in force.
    platform::DynLibrary library;
    if (!library.Load(path)) {
        return false;
    }
    const auto getTables =
        library.Function<PantegraGetResourceTablesFn>(PANTEGRA_SATELLITE_EXPORT_NAME);
    const PantegraResourceTables* tables = getTables != nullptr ? getTables() : nullptr;
    if (tables == nullptr || !InstallTables(tables)) {
        library.Unload();
        return false;
    }
    // The new tables answer now; the previous satellite can go.
    satellite_.Unload();
    satellite_ = std::move(library);
    satellitePath_ = path;
    return true;
}

void CUiLanguage::FreeLanguageDll() {
    // The resources go back to the built-in texts while the satellite's tables are still loaded;
    // without a satellite nothing is touched.
    if (satellite_.IsLoaded()) {
        InstallTables(nullptr);
        satellite_.Unload();
        satellitePath_.clear();
    }
}

void CUiLanguage::FindLanguages() {
    // Index i of this list is menu command kFirstLanguageCommand + i, so the order built here is
    // the menu's: the built-in language when listed, then the satellites sorted by path.
    languages_.clear();
    if (options_.listOwnLanguage && ownLanguage_ != 0) {
        languages_.push_back(ownLanguage_);
    }
    // "<stem>???.so": the stem, exactly three characters, the extension.
    const std::string stemPath = WithoutExtension(SatelliteStem());
    const std::string folder = platform::DirectoryOf(stemPath);
    const std::string stem = fs::path(stemPath).filename().string();
    const std::string extension = kSatelliteExtension;
    std::vector<std::string> files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // For the stem "PanTegra-Tolvane" only 22-character names such as "PanTegra-TolvaneITA.so"
        // match.
        if (name.size() == stem.size() + 3 + extension.size() && name.starts_with(stem) &&
            name.ends_with(extension)) {
            files.push_back(it->path().string());
        }
    }
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
        if (const std::uint16_t id = GetFileLanguage(file); id != 0) {
            languages_.push_back(id);
        }
    }
}

bool CUiLanguage::InstallHelpFile() {
    if (moduleName_.empty()) {
        return false;
    }
    // A current language outside Languages(), such as a plug-in's built-in one, has nothing to
    // copy.
    if (std::find(languages_.begin(), languages_.end(), currentLanguage_) == languages_.end()) {
        return true;
    }
    const auto abbreviation = Abbreviation(currentLanguage_);
    if (!abbreviation) {
        return false;
    }
    const std::string folder = ModuleFolder();
    const std::string source = folder + "/" + options_.helpStem + *abbreviation + kHelpExtension;
    // Help files are shipped separately and often not at all: a language without its help
    // file keeps whatever help there is, without troubling the user at every start. Only a
    // copy that was possible and failed is reported.
    std::error_code statError;
    // A status error other than not_found falls through to the copy, which then reports its own
    // failure.
    if (fs::status(source, statError).type() == fs::file_type::not_found) {
        return true;
    }
    std::string targetFolder = folder;
    int error = 0;
    // An unwritable module folder sends the copy to the user's data folder, created first; a
    // failure to create it is reported with its error number and no copy is tried.
    if (!FolderWritable(folder)) {
        targetFolder = UserDataFolder();
        std::error_code ec;
        fs::create_directories(targetFolder, ec);
        error = ec.value();
    }
    const std::string target = targetFolder + "/" + options_.helpStem + kHelpExtension;
    // CopyFileReplacing hands its error number back through error, which strerror turns into the
    // message text.
    if (error != 0 || !platform::CopyFileReplacing(source, target, &error)) {
        ShowMessage(std::strerror(error));
        return false;
    }
    return true;
}

std::string CUiLanguage::HelpFilePath() const {
    // With an unwritable module folder the data-folder copy wins only if it exists; otherwise the
    // path beside the module is returned.
    if (moduleName_.empty()) {
        return {};
    }
    const std::string name = options_.helpStem + kHelpExtension;
    const std::string folder = ModuleFolder();
    if (!FolderWritable(folder)) {
        const std::string copy = UserDataFolder() + "/" + name;
        std::error_code ec;
        if (fs::exists(copy, ec)) {
            return copy;
        }
    }
    return folder + "/" + name;
}

std::optional<std::string>
CUiLanguage::OnLanguageCommand(unsigned commandId,
                               const std::function<std::string()>& restartNotice) {
    // The unsigned subtraction turns command 0x6F02 into index 2; commands outside the list's
    // range change nothing.
    if (commandId < kFirstLanguageCommand ||
        commandId - kFirstLanguageCommand >= languages_.size()) {
        return std::nullopt;
    }
    const std::uint16_t chosen = languages_[commandId - kFirstLanguageCommand];
    if (chosen == currentLanguage_) {
        return std::nullopt;
    }
    // The choice is written before loading, so it is kept for the next start even when its
    // satellite fails to load now.
    platform::Registry::SetDword(platform::Hive::CurrentUser, options_.profileKey, kLanguageIdValue,
                                 chosen);
    const std::uint16_t present = currentLanguage_;
    // The chosen language is loaded only so restartNotice reads its text in that language; the
    // present language is then loaded back.
    TryLanguage(chosen);
    std::string notice = restartNotice ? restartNotice() : std::string();
    currentLanguage_ = present;
    TryLanguage(present);
    return notice;
}

std::uint16_t GetFileLanguage(const std::string& path) {
    // Unlike CVersionInfo, which builds its prefix from the last translation entry, this takes the
    // first.
    const auto block = platform::VersionBlock::ReadFromFile(path);
    if (!block) {
        return 0;
    }
    const auto translations = block->Translations();
    return translations.empty() ? 0 : translations.front().first;
}

std::uint16_t GetSystemUiLanguage() {
    return platform::SystemUiLanguage();
}

std::string GetLanguageDisplayName(std::uint16_t langId) {
    const platform::LanguageInfo* info = platform::FindLanguage(langId);
    if (info != nullptr && *info->nativeName != '\0') {
        return info->nativeName;
    }
    if (info != nullptr && *info->englishName != '\0') {
        return info->englishName;
    }
    return std::to_string(langId) + " - ???";
}

} // namespace pantegra
