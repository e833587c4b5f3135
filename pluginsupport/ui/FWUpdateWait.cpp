#include "pluginsupport_ui/FWUpdateWait.h"

#include "pluginsupport/FWUpdate.h"
#include "pluginsupport_ui/SupportTexts.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"

#include <QProgressBar>
#include <QTimer>

namespace {

constexpr int kTickMs = 1000;

} // namespace

CFWUpdateWait::CFWUpdateWait(CFWUpdate& engine, const uikit::CResourceModule& resources,
                             QWidget* parent)
    : uikit::CDialog(parent, uikit::DialogKeys::Swallow), engine_(engine), resources_(resources),
      progress_(new QProgressBar(this)), timer_(new QTimer(this)) {
    // A caption and no system menu or close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(
        pluginsupport::SupportString(pluginsupport::SupportText::FirmwareProgressCaption));
    SetTemplateSize(320, 62);
    PlaceControl(progress_, QRect(7, 7, 306, 48));
    progress_->setRange(0, 100);
    progress_->setValue(0);
    uikit::SetControlId(progress_, engine_.Profile().progressControl);
    resources_.ApplyDialogTexts(this, engine_.Profile().dialogTemplate);
    connect(timer_, &QTimer::timeout, this, &CFWUpdateWait::OnTimer);
}

CFWUpdateWait::~CFWUpdateWait() = default;

void CFWUpdateWait::showEvent(QShowEvent* event) {
    uikit::CDialog::showEvent(event);
    if (!started_) {
        started_ = true;
        // Once the dialog is on screen, so that the notice box has it as its owner.
        QTimer::singleShot(0, this, &CFWUpdateWait::OnInitDialog);
    }
}

void CFWUpdateWait::OnInitDialog() {
    progress_->setValue(0);
    engine_.Start();
    // The framed bootloader's echo test is already under way while the user reads this.
    if (engine_.Kind() == CFWUpdate::kFramed) {
        uikit::MessageBox(this, resources_, engine_.Profile().powerCycleNotice);
    }
    timer_->start(kTickMs);
}

void CFWUpdateWait::OnTimer() {
    // Finished first: a finished engine reports 100, so the last tick shows a full bar.
    const bool finished = engine_.IsFinished();
    progress_->setValue(engine_.GetProgress());
    if (!finished) {
        return;
    }
    timer_->stop();
    engine_.Join();
    if (const std::uint32_t resultId = engine_.GetResult(); resultId != 0) {
        uikit::MessageBox(this, resources_, resultId);
    }
    EndDialog(uikit::IDCANCEL);
}
