/*
 * Acts as the hub of log playback: clicks and keys become requests, and incoming news is handed on
 * to the panels. Panels are built on first need, so handlers call buildPanels and then still test
 * the pointers they use. Whether playback runs is read from the pause button, not from a flag of
 * its own; wasPlaying adds the case of playback held by a scrub or a new bookmark. A change to
 * either must be followed by updatePlaybackRunning, which passes the combined state to the scrub
 * control.
 */
#include "app/Toolbars/Playback/PlaybackToolbar.h"

#include "app/Application/LumoraApplication.h"
#include "app/Application/MainWindowAccess.h"
#include "app/Export/ExportModal.h"
#include "app/Toolbars/Playback/BookmarkControls.h"
#include "app/Toolbars/Playback/PlaybackSpeedControl.h"
#include "app/Toolbars/Playback/ScrubControl.h"
#include "ui_PlaybackToolbar.h"

#include <QFile>
#include <QSettings>

namespace CorvaneNerith::TalvexLumora {

using GUI::Widgets::Buttons::SvgButton;

namespace {

namespace Key = Settings::PlaybackToolbar;
namespace ShortcutKey = Settings::PlaybackControlToolbar;

void setIcon(SvgButton& button, const char* name, const QString& toolTip)
{
    button.loadImage(QFile(QStringLiteral(":/corvane-icons/Playback/") + QLatin1String(name) + QStringLiteral(".svg")));
    button.setToolTip(toolTip);
}

} // namespace

PlaybackToolbar::PlaybackToolbar(QWidget* parent)
    : ToolbarBase(parent)
    , ui(std::make_unique<Ui_PlaybackToolbar>())
{
    // Queued connections can carry custom argument types only once these are registered, so this
    // comes before the connections are made.
    registerControllerMetaTypes();
    ui->setupUi(this);
    squareButtons = {ui->playButton, ui->pauseButton, ui->playbackSpeedButton, ui->scrubButton, ui->bookmarksButton,
        ui->exportButton};

    setIcon(*ui->playButton, "Play", tr("Begin log file playback."));
    setIcon(*ui->pauseButton, "Pause", tr("Pause log file playback."));
    setIcon(*ui->playbackSpeedButton, "Speed", tr("Adjust playback speed."));
    setIcon(*ui->scrubButton, "Scrub", tr("Open the playback scrubbing controls."));
    setIcon(*ui->bookmarksButton, "Bookmark", tr("Open the bookmark panel."));
    setIcon(*ui->exportButton, "Export", tr("Open export controls."));
    // The toolbar starts in the paused state, because isPlaying reads this button's hidden flag.
    ui->pauseButton->hide();

    connectSignalsFromGui();
    connectSignalsFromApplication();
}

PlaybackToolbar::~PlaybackToolbar() = default;

void PlaybackToolbar::createPanels()
{
    exportModal.reset(new ExportModal());
    exportModal->hide();
    exportModal->setWindowFlag(Qt::FramelessWindowHint);

    QWidget* parent = panelParent();
    speedControl.reset(new PlaybackSpeedControl(ui->playbackSpeedButton, parent));
    ui->playbackSpeedButton->setPopOutWidget(speedControl);
    scrubControl.reset(new ScrubControl(ui->scrubButton, parent));
    ui->scrubButton->setPopOutWidget(scrubControl);
    bookmarkControls.reset(new BookmarkControls(ui->bookmarksButton, parent));
    ui->bookmarksButton->setPopOutWidget(bookmarkControls);

    addPopOut(scrubControl);
    addPopOut(speedControl);
    addPopOut(bookmarkControls);
    connectPanels();
    // Panels built after the interface have missed finishSetUp, so the dialog is configured here;
    // for panels built earlier, finishSetUp does it.
    if (isInterfaceConstructed()) {
        configureExportModal();
    }
    // Earlier updates found no scrub control to tell, so the new one is given the current state
    // now.
    updatePlaybackRunning();
}

void PlaybackToolbar::connectSignalsFromGui()
{
    connect(ui->playButton, &QAbstractButton::clicked, this, &PlaybackToolbar::play);
    connect(ui->pauseButton, &QAbstractButton::clicked, this, &PlaybackToolbar::pause);
    connect(ui->exportButton, &QAbstractButton::clicked, this, &PlaybackToolbar::openExportModal);
}

// Needs all four panels to exist. Requests that need no handling are joined signal to signal and
// leave unchanged; those that must pause or resume playback go through a method of the toolbar.
void PlaybackToolbar::connectPanels()
{
    connect(exportModal, &ExportModal::exportModalOpened, this, &PlaybackToolbar::exportModalOpened);
    // The dialog's preview, the scrub control and the bookmark panel all ask for frames through
    // this one signal, so its receiver cannot tell them apart.
    connect(exportModal, &ExportModal::frameRequested, this, &PlaybackToolbar::entryRequested);
    connect(exportModal, &ExportModal::exportToLog, this, &PlaybackToolbar::forwardExportToLog);
    connect(exportModal, &ExportModal::exportToLegacyLog, this, &PlaybackToolbar::forwardExportToLegacyLog);
    connect(exportModal, &ExportModal::exportToVideo, this, &PlaybackToolbar::forwardExportToVideo);
    connect(exportModal, &ExportModal::exportModalClosed, this, &PlaybackToolbar::exportModalHidden);

    connect(scrubControl, &ScrubControl::entryRequested, this, &PlaybackToolbar::entryRequested);
    // The last frame was played with looping off: the pause button is pressed also while hidden, so that the
    // request goes out whatever the toolbar showed.
    connect(scrubControl, &ScrubControl::stopPlayback, ui->pauseButton, &QAbstractButton::click);
    connect(scrubControl, &ScrubControl::setLoopPlayback, this, &PlaybackToolbar::setLoopPlayback);
    connect(scrubControl, &ScrubControl::scrubbingStarted, this, &PlaybackToolbar::startInterruption);
    connect(scrubControl, &ScrubControl::scrubbingStopped, this, &PlaybackToolbar::endInterruption);

    connect(speedControl, &PlaybackSpeedControl::speedRequested, this, &PlaybackToolbar::speedRequested);

    connect(bookmarkControls, &BookmarkControls::addingBookmark, this, &PlaybackToolbar::startInterruption);
    connect(bookmarkControls, &BookmarkControls::finishedAddingBookmark, this, &PlaybackToolbar::endInterruption);
    connect(bookmarkControls, &BookmarkControls::newBookmarkRequested, this, &PlaybackToolbar::newBookmarkRequested);
    connect(
        bookmarkControls, &BookmarkControls::updateBookmarkRequested, this, &PlaybackToolbar::updateBookmarkRequested);
    connect(
        bookmarkControls, &BookmarkControls::removeBookmarkRequested, this, &PlaybackToolbar::removeBookmarkRequested);
    connect(bookmarkControls, &BookmarkControls::bookmarkPassed, this, &PlaybackToolbar::bookmarkPassed);
    connect(bookmarkControls, &BookmarkControls::jumpToBookmarkRequested, this, &PlaybackToolbar::entryRequested);
    // Hovering and selecting stay inside the toolbar: the bookmark panel speaks to the scrub
    // control directly.
    connect(bookmarkControls, &BookmarkControls::bookmarkHovered, scrubControl, &ScrubControl::onBookmarkHovered);
    connect(bookmarkControls, &BookmarkControls::bookmarkSelected, scrubControl, &ScrubControl::onBookmarkSelected);
}

// The news pass on to the panels, built first when they are not yet.
void PlaybackToolbar::connectSignalsFromApplication()
{
    connect(LumoraApplication::instance(), &LumoraApplication::uiConstructed, this, &PlaybackToolbar::finishSetUp);
    // The export dialog first, then the scrub control, whose return to the first frame is the last request a new log
    // makes.
    connect(this, &PlaybackToolbar::logEntriesCounted, this, [this](int entryCount) {
        buildPanels();
        if (exportModal != nullptr) {
            exportModal->logEntriesCounted(entryCount);
        }
        if (scrubControl != nullptr) {
            scrubControl->logEntriesCounted(entryCount);
        }
    });
    connect(this, &PlaybackToolbar::logPlayTimeReceived, this, [this](int playTime) {
        buildPanels();
        if (exportModal != nullptr) {
            exportModal->logPlayTimeReceived(playTime);
        }
        if (scrubControl != nullptr) {
            scrubControl->logPlayTimeReceived(playTime);
        }
    });
    connect(this, &PlaybackToolbar::displaySettingsReceived, this,
        [this](const Talvex::Visualisation::FanDisplayOptions::DisplaySettings& settings) {
            buildPanels();
            if (exportModal != nullptr) {
                exportModal->displaySettingsReceived(settings);
            }
        });
    connect(this, &PlaybackToolbar::newImageReceived, this, [this](const T::TalvexImage& image) {
        buildPanels();
        if (exportModal != nullptr) {
            Q_EMIT exportModal->newImageReceived(image);
        }
    });
    connect(this, &PlaybackToolbar::framePlayed, this, &PlaybackToolbar::handleFramePlayed);
    connect(this, &PlaybackToolbar::newBookmarkList, this,
        [this](const std::vector<Logging::Playback::PlayerBookmark>& bookmarks) {
            buildPanels();
            if (scrubControl != nullptr) {
                scrubControl->newBookmarkList(bookmarks);
            }
            if (bookmarkControls != nullptr) {
                bookmarkControls->newBookmarkList(bookmarks);
            }
        });
}

void PlaybackToolbar::finishSetUp()
{
    // Without a window there is nowhere to move the pop-outs, but the shortcuts are still created.
    if (MainWindowAccess::getWindow() != nullptr) {
        movePopOutsToFanDisplay();
        configureExportModal();
    }
    createShortcuts();
}

// Called both when the panels are built and when the interface is finished; it does its work in
// whichever call finds the main area and the dialog present.
void PlaybackToolbar::configureExportModal()
{
    QWidget* area = MainWindowAccess::getMainAreaWidget();
    if (area != nullptr && exportModal != nullptr) {
        exportModal->configure(area);
    }
}

void PlaybackToolbar::createShortcuts()
{
    // A repeated call must not add a second set of shortcuts to the list.
    if (!shortcuts.empty()) {
        return;
    }
    // The order of creation is play or pause, loop, faster, slower. loadShortcuts lists its keys
    // in the same order, so a new shortcut must take the same place in both.
    connect(addShortcut(), &QShortcut::activated, this, [this] {
        // The key clicks the button currently offered, so it follows the same path as the mouse. A
        // hidden play button means that playback runs.
        if (ui->playButton->isHidden()) {
            ui->pauseButton->click();
        } else {
            ui->playButton->click();
        }
    });
    connect(addShortcut(), &QShortcut::activated, this, [this] {
        buildPanels();
        if (scrubControl != nullptr) {
            scrubControl->toggleLoopPlayback();
        }
    });
    connect(addShortcut(), &QShortcut::activated, this, [this] {
        buildPanels();
        if (speedControl != nullptr) {
            speedControl->stepUpSpeed();
        }
    });
    connect(addShortcut(), &QShortcut::activated, this, [this] {
        buildPanels();
        if (speedControl != nullptr) {
            speedControl->stepDownSpeed();
        }
    });
}

void PlaybackToolbar::loadShortcuts()
{
    // The keys arrive once the interface is built, after the shortcuts exist.
    // In the order of the shortcut list.
    const QList<Settings::ShortcutKey> keys {
        ShortcutKey::playPause, ShortcutKey::toggleLoop, ShortcutKey::increaseSpeed, ShortcutKey::decreaseSpeed};
    // Until createShortcuts has run there is nothing to give the keys to, and the call has no
    // effect.
    if (static_cast<int>(shortcuts.size()) < keys.size()) {
        return;
    }
    loadShortcutKeys(keys);
}

void PlaybackToolbar::load(Mode)
{
    buildPanels();
    {
        const Settings::SettingsGroup group(*settings, Key::group);
        loadPopOutState(scrubControl, *ui->scrubButton, group, Key::scrub);
        loadPopOutState(speedControl, *ui->playbackSpeedButton, group, Key::speed);
        loadPopOutState(bookmarkControls, *ui->bookmarksButton, group, Key::bookmarks);
    }
    if (exportModal != nullptr) {
        exportModal->loadSettings();
    }
    // A new player starts at its own speed; it plays at the one the control shows.
    if (speedControl != nullptr) {
        // Emitted directly, because the slider sends nothing while its position stays the same.
        Q_EMIT speedRequested(speedControl->getSpeed());
    }
}

void PlaybackToolbar::save()
{
    buildPanels();
    {
        // The group and key names must match those in load, or a saved state is not found again.
        Settings::SettingsGroup group(*settings, Key::group);
        savePopOutState(scrubControl, *ui->scrubButton, group, Key::scrub);
        savePopOutState(speedControl, *ui->playbackSpeedButton, group, Key::speed);
        savePopOutState(bookmarkControls, *ui->bookmarksButton, group, Key::bookmarks);
    }
    if (exportModal != nullptr) {
        exportModal->saveSettings();
    }
}

void PlaybackToolbar::hideAll()
{
    // The buttons are switched by hand instead of by a click on pause, which would emit
    // stopPlayback.
    if (isPlaying()) {
        ui->pauseButton->setChecked(true);
        ui->pauseButton->hide();
        ui->playButton->show();
    }
    // Cleared before the update, so that held playback no longer counts as running and a late
    // endInterruption cannot start it again.
    wasPlaying = false;
    updatePlaybackRunning();
    ui->scrubButton->setChecked(false);
    ui->playbackSpeedButton->setChecked(false);
    ui->bookmarksButton->setChecked(false);
    // The log is closing: there is no frame to return to.
    frameBeforeExport.reset();
    shownFrame = 0;
    if (exportModal != nullptr) {
        // The return frame is already cleared at this point: if hiding makes the dialog report
        // that it closed, exportModalHidden finds nothing to request.
        exportModal->hide();
    }
    // The closed log's bookmarks must not be reported on the next log's frames.
    if (scrubControl != nullptr) {
        scrubControl->reset();
    }
    if (bookmarkControls != nullptr) {
        bookmarkControls->reset();
    }
    hide();
}

bool PlaybackToolbar::isPlaying() const
{
    // isHidden tells only whether this button itself was hidden, so the answer also holds while
    // the whole toolbar is out of sight; isVisible would then be false in either state.
    return !ui->pauseButton->isHidden();
}

// Leaves wasPlaying alone, so playback held by a scrub or a new bookmark still counts as running
// and resumes when that ends.
void PlaybackToolbar::resetPlayPauseButton()
{
    ui->playButton->show();
    ui->pauseButton->hide();
    updatePlaybackRunning();
}

void PlaybackToolbar::play()
{
    ui->playButton->hide();
    ui->pauseButton->show();
    // The state is settled before the signal goes out, since a directly connected receiver runs at
    // once and may already ask isPlaying.
    updatePlaybackRunning();
    Q_EMIT beginPlayback();
}

void PlaybackToolbar::pause()
{
    // Clicking unchecked it; checked is the only look it has.
    ui->pauseButton->setChecked(true);
    ui->pauseButton->hide();
    ui->playButton->show();
    updatePlaybackRunning();
    Q_EMIT stopPlayback();
}

void PlaybackToolbar::pauseIfPlaying()
{
    // The test keeps stopPlayback from being emitted a second time when playback is already
    // paused.
    if (isPlaying()) {
        ui->pauseButton->click();
    }
}

void PlaybackToolbar::openExportModal()
{
    buildPanels();
    // A click that reaches the button while the dialog runs (the key, a queued click) must not start a second run.
    if (exportModal == nullptr || exportModal->isVisible()) {
        return;
    }
    // Playback stays paused when the dialog closes.
    pauseIfPlaying();
    // Taken before the dialog shows: once it is visible, handleFramePlayed returns early and
    // shownFrame no longer changes. If frame 120 is shown and the preview moves to 400, closing
    // asks for 120.
    frameBeforeExport = shownFrame;
    exportModal->updateSize(QSize(), QSize());
    exportModal->raise();
    // Returns only when the dialog closes. Its nested event loop keeps delivering clicks and news
    // meanwhile, which is why the visibility test above is needed.
    exportModal->exec();
}

void PlaybackToolbar::exportModalHidden()
{
    // The window gives the images back to the main display first, so that it shows the frame requested here.
    Q_EMIT exportModalClosed();
    if (!frameBeforeExport) {
        return;
    }
    const int32_t frame = *frameBeforeExport;
    // Cleared before the request, so that a second report of closing asks for nothing.
    frameBeforeExport.reset();
    // The flag is up only while the signal is delivered: a frame played within that call is
    // treated as a seek, not as playback.
    returningToFrame = true;
    Q_EMIT entryRequested(frame);
    returningToFrame = false;
}

void PlaybackToolbar::startInterruption()
{
    if (isPlaying()) {
        ui->pauseButton->click();
        // Set after the click, because pause runs inside it and reports playback as stopped; the
        // second update then reports it as held. When playback was already paused, nothing is
        // recorded and endInterruption will not start it.
        wasPlaying = true;
        updatePlaybackRunning();
    }
}

void PlaybackToolbar::endInterruption()
{
    if (wasPlaying) {
        // Cleared first, so that a second end does nothing and the update made by play sees
        // playback as running, no longer held.
        wasPlaying = false;
        ui->playButton->click();
    }
}

void PlaybackToolbar::forwardExportToLog(int firstFrame, int lastFrame)
{
    // The click emits stopPlayback before this method goes on, so the stop is always sent ahead of
    // the export request.
    pauseIfPlaying();
    Q_EMIT exportToLog(firstFrame, lastFrame);
}

void PlaybackToolbar::forwardExportToLegacyLog(int firstFrame, int lastFrame)
{
    pauseIfPlaying();
    Q_EMIT exportToLegacyLog(firstFrame, lastFrame);
}

void PlaybackToolbar::forwardExportToVideo(
    VideoExportSettings exportSettings, Talvex::Visualisation::FanDisplayOptions::DisplaySettings displaySettings)
{
    pauseIfPlaying();
    Q_EMIT exportToVideo(exportSettings, displaySettings);
}

void PlaybackToolbar::handleFramePlayed(int32_t frame, int32_t entryId)
{
    buildPanels();
    // The preview's frames are the export dialog's: they would move the scrub slider and report bookmarks passed.
    if (exportModal != nullptr && exportModal->isVisible()) {
        return;
    }
    // Both panels are needed: the scrub control's state decides how the bookmark panel treats the
    // frame, and shownFrame must match what both were given.
    if (scrubControl == nullptr || bookmarkControls == nullptr) {
        return;
    }
    shownFrame = frame;
    scrubControl->framePlayed(frame);
    // The entry id comes before the frame here, the reverse of this method's own parameters. The
    // last argument is true for a frame reached by scrubbing or by the return from the export
    // dialog, and false in ordinary playback.
    bookmarkControls->handleFramePlayed(entryId, frame, scrubControl->isScrubbing() || returningToFrame);
}

void PlaybackToolbar::updatePlaybackRunning()
{
    // During a scrub isPlaying is false, since startInterruption pressed pause, and wasPlaying
    // keeps the result true. Before the scrub control exists the call does nothing; createPanels
    // repeats it.
    if (scrubControl != nullptr) {
        scrubControl->setPlaybackRunning(isPlaying() || wasPlaying);
    }
}

} // namespace CorvaneNerith::TalvexLumora
