#include "pluginsupport_ui/FirmwareUpdateRun.h"

#include <QString>

#include "pluginsupport/BootloaderProtocol.h"
#include "pluginsupport/FWUpdate.h"
#include "pluginsupport/FirmwareContainer.h"
#include "pluginsupport/PortReservation.h"
#include "pluginsupport/RS232Handler.h"
#include "pluginsupport/S19Parser.h"
#include "pluginsupport_ui/FWUpdateWait.h"
#include "pluginsupport_ui/SupportTexts.h"
#include "uikit/file_dialog.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"

namespace pluginsupport {
namespace {

// The step of the container that failed, then the summary. A file that does not decrypt says
// only the summary: the decryption library's own text ("Bad Data.") tells a technician nothing
// more.
void ShowDecryptFailure(QWidget* owner, const DecryptedFirmware& firmware,
                        const FirmwareUpdateSetup& setup) {
    if (const std::uint32_t id = firmware.MessageId(setup.containerMessages); id != 0) {
        uikit::MessageBox(owner, setup.texts, id);
    }
    uikit::MessageBox(owner, setup.texts, setup.containerMessages.decryptFailed);
}

void ChooseAndFlash(QWidget* owner, CRS232Handler& port, std::uint8_t kind,
                    const FirmwareUpdateSetup& setup) {
    uikit::FileDialogRequest request;
    request.owner = owner;
    request.title = setup.texts.String(setup.selectFirmwareId);
    request.filter = SupportString(SupportText::FirmwareFileFilter);
    request.defaultExtension = QStringLiteral("vms");
    request.maxBytes = kMaxFirmwareFileBytes;
    const std::optional<QString> path = uikit::GetOpenFileName(request);
    if (!path) {
        return;
    }
    const DecryptedFirmware firmware =
        DecryptFirmwareFile(path->toStdString(), FirmwareKeyMaterial(setup.registrationKey));
    if (!firmware.Ok()) {
        ShowDecryptFailure(owner, firmware, setup);
        return;
    }
    CS19Parser parser;
    CFWUpdate engine(setup.profile);
    engine.SetKind(kind);
    engine.SetAddress(bootloader::kAddress);
    engine.SetParser(&parser);
    engine.SetScrambleTable(bootloader::kScrambleTable.data(),
                            static_cast<std::uint32_t>(bootloader::kScrambleTable.size()));
    engine.SetImage(firmware.buffer.data(), firmware.length);
    engine.SetSerialHandler(&port);
    // The engine's worker holds the port's lock for the whole transfer, so this thread must
    // not hold it while the dialog runs: the worker could never start.
    CFWUpdateWait dialog(engine, setup.texts);
    dialog.DoModal();
}

} // namespace

bool UpdateFirmwareOnPort(QWidget* owner, std::uint8_t portIndex, const FwPortSetup& line,
                          std::uint8_t kind, const FirmwareUpdateSetup& setup) {
    CRS232Handler port;
    port.SetPortIndex(portIndex);
    const CReservedPort reserved(port);
    ApplyPortSetup(port, line);
    if (!reserved.Held() || !OpenWithRetries(port)) {
        uikit::MessageBox(owner, setup.texts, setup.cannotOpenPortId);
        return false;
    }
    ChooseAndFlash(owner, port, kind, setup);
    return true;
}

} // namespace pluginsupport
