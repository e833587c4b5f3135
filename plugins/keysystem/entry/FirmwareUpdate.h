// Loading a new firmware into a key-system reader through its bootloader.
#pragma once

#include <cstdint>

class CRS232Handler;

// Lets the user choose an encrypted firmware file, decrypts it and sends it to the bootloader
// of kind `kind` (1 framed, 0 legacy byte-echo) on `port` (open, not locked by the caller)
// behind the modal progress dialog. Every outcome is shown to the user; nothing is returned.
void RunFirmwareUpdate(CRS232Handler& port, std::uint8_t kind);
