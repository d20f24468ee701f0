/*
 * Wires four square buttons to the toolbar's signals and records whether a recording runs purely
 * by which of them are hidden. The constructor sets icons and tool tips and hides the stop and
 * bookmark buttons; setDisplayMode and loggingStarted then switch between the looks. The two
 * shortcuts are made when the application announces that the interface is built. They press the
 * buttons instead of emitting signals themselves, so keyboard and mouse take the same path.
 */
#include "app/Toolbars/Capture/CaptureToolbar.h"

#include "app/Application/LumoraApplication.h"
#include "app/Toolbars/ToolbarBase/BookmarkDialog.h"
#include "ui_CaptureToolbar.h"

#include <QFile>

namespace CorvaneNerith::TalvexLumora {

using GUI::Widgets::Buttons::SvgButton;

namespace {

const QColor recordingRed(240, 0, 0);

void setIcon(SvgButton& button, const char* path, const QString& toolTip)
{
    button.loadImage(QFile(QString::fromLatin1(path)));
    button.setToolTip(toolTip);
}

} // namespace

CaptureToolbar::CaptureToolbar(QWidget* parent)
    : ToolbarBase(parent)
    , ui(std::make_unique<Ui_CaptureToolbar>())
{
    registerControllerMetaTypes();
    ui->setupUi(this);
    squareButtons = {ui->recordLogButton, ui->stopRecordingButton, ui->addBookmarkButton, ui->captureImageButton};

    setIcon(*ui->recordLogButton, ":/corvane-icons/Capture/Record.svg", tr("Start recording log file"));
    ui->recordLogButton->setFillColour(recordingRed, "");
    setIcon(*ui->stopRecordingButton, ":/corvane-icons/Capture/StopRecording.svg", tr("Stop recording log file"));
    ui->stopRecordingButton->setFillColour(recordingRed, "");
    ui->stopRecordingButton->hide();
    setIcon(*ui->addBookmarkButton, ":/corvane-icons/Playback/AddBookmark.svg", tr("Add bookmark to log file"));
    ui->addBookmarkButton->hide();
    setIcon(*ui->captureImageButton, ":/corvane-icons/Capture/StillCapture.svg", tr("Capture a still image"));

    connect(LumoraApplication::instance(), &LumoraApplication::uiConstructed, this, &CaptureToolbar::createShortcuts);
    connectSignalsFromGui();
}

CaptureToolbar::~CaptureToolbar() = default;

void CaptureToolbar::connectSignalsFromGui()
{
    connect(ui->recordLogButton, &QAbstractButton::clicked, this, &CaptureToolbar::startLogging);
    // A bookmark takes two steps: this click only asks for the current entry's id, and the dialog
    // opens when setCurrentEntryId brings it.
    connect(ui->addBookmarkButton, &QAbstractButton::clicked, this, &CaptureToolbar::currentEntryIdRequested);
    // The request goes out before the buttons change, so directly connected receivers run while
    // the stop button still shows. Restoring the check with setChecked emits no clicked signal, so
    // this handler is not entered again.
    connect(ui->stopRecordingButton, &QAbstractButton::clicked, this, [this] {
        Q_EMIT stopLogging();
        ui->stopRecordingButton->hide();
        // The click unchecked it; checked is the only look it has.
        ui->stopRecordingButton->setChecked(true);
        ui->recordLogButton->show();
        ui->addBookmarkButton->hide();
    });
    connect(ui->captureImageButton, &QAbstractButton::clicked, this, &CaptureToolbar::stillCapture);
}

// Resets the buttons to the idle look whatever they showed before. It emits nothing, so it does
// not itself end a recording.
void CaptureToolbar::setDisplayMode(DisplayMode mode)
{
    ui->recordLogButton->setVisible(mode == Live);
    ui->stopRecordingButton->hide();
    ui->addBookmarkButton->hide();
    ui->captureImageButton->show();
}

void CaptureToolbar::loggingStarted()
{
    ui->recordLogButton->hide();
    ui->stopRecordingButton->show();
    ui->addBookmarkButton->show();
}

// exec runs its own event loop, so other events are still handled while the dialog is open. The id
// was taken by value before that, so the bookmark stays at that entry however long the typing
// takes.
void CaptureToolbar::setCurrentEntryId(int entryId)
{
    BookmarkDialog dialog(QStringLiteral("New Bookmark"), parentWidget());
    if (dialog.exec() == QDialog::Accepted) {
        Q_EMIT newBookmarkRequested(entryId, dialog.getTitle().toStdString(), dialog.getComments().toStdString());
    }
}

void CaptureToolbar::createShortcuts()
{
    // A repeated uiConstructed must not add a second pair, because the keys are matched to the
    // shortcuts by position.
    if (!shortcuts.empty()) {
        return;
    }
    connect(addShortcut(), &QShortcut::activated, this, &CaptureToolbar::startOrStopRecording);
    connect(addShortcut(), &QShortcut::activated, ui->captureImageButton, &QAbstractButton::click);
}

void CaptureToolbar::startOrStopRecording()
{
    // isHidden looks at the button's own state and not at its parents', so the choice holds even
    // while an ancestor is not shown. In Playback both buttons are hidden and neither branch runs.
    if (!ui->recordLogButton->isHidden()) {
        ui->recordLogButton->click();
    } else if (!ui->stopRecordingButton->isHidden()) {
        ui->stopRecordingButton->click();
    }
}

void CaptureToolbar::loadShortcuts()
{
    // The keys arrive once the interface is built, after the shortcuts exist.
    if (shortcuts.size() < 2) {
        return;
    }
    // In the order the shortcuts are made.
    loadShortcutKeys({Settings::CaptureToolbar::startStopLogging, Settings::CaptureToolbar::stillCapture});
}

} // namespace CorvaneNerith::TalvexLumora
