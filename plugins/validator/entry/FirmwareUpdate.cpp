// Device_UpdateFirmware: the validator's bootloader at 38400 baud, the whole update with its
// dialogs and messages inside the call. The connection is given back on every path.
#include <QMainWindow>
#include <QString>

#include "common/plugin_interface.h"
#include "entry/QV7App.h"
#include "pluginsupport/BootloaderProtocol.h"
#include "pluginsupport/FWUpdate.h"
#include "pluginsupport/FirmwareContainer.h"
#include "pluginsupport/PortReservation.h"
#include "pluginsupport/RS232Handler.h"
#include "pluginsupport/S19Parser.h"
#include "pluginsupport_ui/FWUpdateWait.h"
#include "ui/ValidatorTexts.h"
#include "uikit/file_dialog.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"

namespace {

constexpr const char* kFirmwareFilter =
    "Firmware Encrypted Files (*.vms)|*.vms|All Files (*.*)|*.*||";

// The step of the container that failed, then the summary. A file that does not decrypt says
// only the summary: the decryption library's own text ("Bad Data.") tells a technician nothing
// more.
void ShowDecryptFailure(QWidget* owner, const pluginsupport::DecryptedFirmware& firmware) {
    const uikit::CResourceModule& texts = qv4hd::ValidatorResources();
    if (const std::uint32_t id = firmware.MessageId(qv4hd::kContainerMessages); id != 0) {
        uikit::MessageBox(owner, texts, id);
    }
    uikit::MessageBox(owner, texts, qv4hd::kIdsDecryptFailed);
}

void ChooseAndFlash(QWidget* owner, CRS232Handler& port) {
    const uikit::CResourceModule& texts = qv4hd::ValidatorResources();
    uikit::FileDialogRequest request;
    request.owner = owner;
    request.title = texts.String(qv4hd::kIdsSelectFirmware);
    request.filter = QString::fromLatin1(kFirmwareFilter);
    request.defaultExtension = QStringLiteral("vms");
    const std::optional<QString> path = uikit::GetOpenFileName(request);
    if (!path) {
        return;
    }
    const pluginsupport::DecryptedFirmware firmware = pluginsupport::DecryptFirmwareFile(
        path->toStdString(), pluginsupport::FirmwareKeyMaterial(qv4hd::kRegistrationKey));
    if (!firmware.Ok()) {
        ShowDecryptFailure(owner, firmware);
        return;
    }
    CS19Parser parser;
    CFWUpdate engine(qv4hd::kFwProfile);
    engine.SetKind(CFWUpdate::kFramed);
    engine.SetAddress(bootloader::kAddress);
    engine.SetParser(&parser);
    engine.SetScrambleTable(bootloader::kScrambleTable.data(),
                            static_cast<std::uint32_t>(bootloader::kScrambleTable.size()));
    engine.SetImage(firmware.buffer.data(), firmware.length);
    engine.SetSerialHandler(&port);
    CFWUpdateWait dialog(engine, texts);
    dialog.DoModal();
}

} // namespace

extern "C" std::int32_t Device_UpdateFirmware(void* hostFrame, std::uint8_t portIndex,
                                              ReleaseCallback release, void* releaseArg,
                                              std::uint16_t /*instanceNumber*/) {
    QWidget* owner = static_cast<QMainWindow*>(hostFrame);
    std::int32_t result = 1;
    {
        CRS232Handler port;
        port.SetPortIndex(portIndex);
        const pluginsupport::CReservedPort reserved(port);
        pluginsupport::ApplyPortSetup(port, qv4hd::kFramedBootPort);
        if (reserved.Held() && pluginsupport::OpenWithRetries(port)) {
            ChooseAndFlash(owner, port);
        } else {
            uikit::MessageBox(owner, qv4hd::ValidatorResources(), qv4hd::kIdsCannotOpenPort);
            result = 0;
        }
    }
    if (release != nullptr) {
        release(releaseArg);
    }
    return result;
}
