// Device_UpdateFirmware: the whole update, with its dialogs and messages, inside the call.
#include "entry/FirmwareUpdate.h"
#include "entry/FirmwareIds.h"

#include <QString>

#include "common/plugin_interface.h"
#include "entry/TolvaneApp.h"
#include "pluginsupport/BootloaderProtocol.h"
#include "pluginsupport/FWUpdate.h"
#include "pluginsupport/FirmwareContainer.h"
#include "pluginsupport/FwUpdateProfile.h"
#include "pluginsupport/PortReservation.h"
#include "pluginsupport/RS232Handler.h"
#include "pluginsupport/S19Parser.h"
#include "pluginsupport_ui/FWUpdateWait.h"
#include "ui/KeySystemTexts.h"
#include "uikit/file_dialog.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"

namespace {

constexpr const char* kFirmwareFilter =
    "Firmware Encrypted Files (*.vms)|*.vms|All Files (*.*)|*.*||";

void ShowDecryptFailure(const pluginsupport::DecryptedFirmware& firmware) {
    const uikit::CResourceModule& texts = tolvane::KeySystemResources();
    if (const std::uint32_t id = firmware.MessageId(tolvane::kContainerMessages); id != 0) {
        uikit::MessageBox(nullptr, texts, id);
    } else if (!firmware.cryptoText.empty()) {
        uikit::MessageBox(nullptr, QString::fromStdString(firmware.cryptoText));
    }
    uikit::MessageBox(nullptr, texts, tolvane::kIdsDecryptFailed);
}

} // namespace

void RunFirmwareUpdate(CRS232Handler& port, std::uint8_t kind) {
    const uikit::CResourceModule& texts = tolvane::KeySystemResources();
    uikit::FileDialogRequest request;
    request.title = texts.String(tolvane::kIdsSelectFirmware);
    request.filter = QString::fromLatin1(kFirmwareFilter);
    request.maxBytes = pluginsupport::kMaxFirmwareFileBytes;
    const std::optional<QString> path = uikit::GetOpenFileName(request);
    if (!path) {
        return;
    }

    const pluginsupport::DecryptedFirmware firmware = pluginsupport::DecryptFirmwareFile(
        path->toStdString(), pluginsupport::FirmwareKeyMaterial(tolvane::kRegistrationKey));
    if (!firmware.Ok()) {
        ShowDecryptFailure(firmware);
        return;
    }

    CS19Parser parser;
    CFWUpdate engine(tolvane::kFwProfile);
    engine.SetKind(kind);
    engine.SetAddress(bootloader::kAddress);
    engine.SetParser(&parser);
    engine.SetScrambleTable(bootloader::kScrambleTable.data(),
                            static_cast<std::uint32_t>(bootloader::kScrambleTable.size()));
    engine.SetImage(firmware.buffer.data(), firmware.length);
    engine.SetSerialHandler(&port);
    // The engine's worker holds the port's lock for the whole transfer, so this thread must
    // not hold it while the dialog runs: the worker could never start.
    CFWUpdateWait dialog(engine, texts);
    dialog.DoModal();
}

extern "C" std::int32_t Device_UpdateFirmware(void* /*hostFrame*/, std::uint8_t portIndex,
                                              ReleaseCallback release, void* releaseArg,
                                              std::uint16_t /*instanceNumber*/) {
    if (Device_Ping(portIndex) == 0) {
        return 0;
    }
    const std::uint8_t kind =
        tolvane::protocolFlag == tolvane::kProtocolModBus ? CFWUpdate::kFramed : CFWUpdate::kLegacy;
    {
        CRS232Handler port;
        port.SetPortIndex(portIndex);
        const pluginsupport::CReservedPort reserved(port);
        pluginsupport::ApplyPortSetup(port, kind == CFWUpdate::kFramed ? tolvane::kFramedBootPort
                                                                       : tolvane::kLegacyBootPort);
        if (pluginsupport::OpenWithRetries(port)) {
            RunFirmwareUpdate(port, kind);
        } else {
            uikit::MessageBox(nullptr, tolvane::KeySystemResources(), tolvane::kIdsCannotOpenPort);
        }
    }
    if (release != nullptr) {
        release(releaseArg);
    }
    return 1;
}
