/*
 * Converts validator values to and from the validator file. The writer emits the four radio
 * settings, the key flag, and then each coin and note channel in index order. The reader takes the
 * same names back through CSettingsFileReader, storing only what it found and what fitted.
 */
#include "files/ValidatorFile.h"

#include <cstdio>

#include "files/SettingsFile.h"

namespace tolvane {
namespace {

constexpr const char* kValidatorRoot = "PANTEGRA_VALIDATOR";
constexpr std::uint32_t kValidatorFileWord = 0xFFFF;

// Two digits follow the prefix: 3 gives "Coin03".
std::string ChannelName(const char* prefix, int index) {
    char name[16];
    std::snprintf(name, sizeof name, "%s%02d", prefix, index);
    return name;
}

} // namespace

std::string FormatValidatorFile(const CValidatorValues& v) {
    CSettingsFileWriter w(kValidatorRoot);
    w.AddSigned("CoinValidatorOutPut", v.coinOutput);
    w.AddSigned("CoinValidatorEnable", v.coinEnable);
    w.AddSigned("NotesValidatorOutput", v.noteOutput);
    w.AddSigned("NotesValidatorEnable", v.noteEnable);
    w.AddUnsigned("NotesValidatorRequiresKey", v.keyRequired);
    for (int i = 0; i < kCoinCount; ++i) {
        w.AddUnsigned(ChannelName("Coin", i), v.coins[i]);
    }
    for (int i = 0; i < kNoteCount; ++i) {
        w.AddUnsigned(ChannelName("Note", i), v.notes[i]);
    }
    return w.Text();
}

std::vector<std::string> ApplyValidatorFile(std::string_view bytes, CValidatorValues& v) {
    CSettingsFileReader r;
    r.Parse(bytes);
    // The radio indexes take any 32-bit value, so a file's 7 is stored unchanged.
    StoreFound(v.coinOutput, r.Signed("CoinValidatorOutPut", INT32_MIN, INT32_MAX));
    StoreFound(v.coinEnable, r.Signed("CoinValidatorEnable", INT32_MIN, INT32_MAX));
    StoreFound(v.noteOutput, r.Signed("NotesValidatorOutput", INT32_MIN, INT32_MAX));
    StoreFound(v.noteEnable, r.Signed("NotesValidatorEnable", INT32_MIN, INT32_MAX));
    // The last of the settings: the channels are looked for after it (from the first child
    // when it is missing), each after the channel found last.
    StoreFound(v.keyRequired, r.Unsigned("NotesValidatorRequiresKey", UINT32_MAX));
    r.SetInOrder(true);
    for (int i = 0; i < kCoinCount; ++i) {
        // Channels stop at 0xFFFF; a larger value is marked missing and its field stays as it was.
        StoreFound(v.coins[i], r.Unsigned(ChannelName("Coin", i), kValidatorFileWord));
    }
    for (int i = 0; i < kNoteCount; ++i) {
        StoreFound(v.notes[i], r.Unsigned(ChannelName("Note", i), kValidatorFileWord));
    }
    return r.Missing();
}

} // namespace tolvane
