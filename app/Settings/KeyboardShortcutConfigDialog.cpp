#include "app/Settings/KeyboardShortcutConfigDialog.h"

#include "app/Application/LumoraApplication.h"
#include "app/Application/Notices.h"
#include "app/Settings/SettingsFile.h"
#include "ui_KeyboardShortcutConfigDialog.h"

#include <QKeySequenceEdit>
#include <QSettings>
#include <QShowEvent>
#include <QStringList>

namespace CorvaneNerith::TalvexLumora {

namespace {

// The action's name as its caption gives it, without the colon.
QString actionName(const QWidget& dialog, const QKeySequenceEdit* editor)
{
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        if (label->buddy() == editor) {
            QString name = label->text();
            if (name.endsWith(QLatin1Char(':'))) {
                name.chop(1);
            }
            return name;
        }
    }
    return editor->objectName();
}

} // namespace

KeyboardShortcutConfigDialog::KeyboardShortcutConfigDialog(QWidget* parent, FormBuilding building)
    : QDialog(parent)
    , settings(Settings::openSettingsFile())
{
    connect(LumoraApplication::instance(), &LumoraApplication::uiConstructed, this, [this] {
        saveShortcuts();
        startUpSaveDone = true;
        tellRepairs();
        Q_EMIT initialSaveDone();
    });
    connect(this, &QDialog::accepted, this, &KeyboardShortcutConfigDialog::saveShortcuts);
    loadShortcuts();
    if (building == FormBuilding::Now) {
        buildForm();
    }
}

KeyboardShortcutConfigDialog::~KeyboardShortcutConfigDialog() = default;

void KeyboardShortcutConfigDialog::buildForm()
{
    if (ui != nullptr) {
        return;
    }
    ui = std::make_unique<Ui_KeyboardShortcutConfigDialog>();
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    editors = {
        ui->increaseRangeSequence,
        ui->decreaseRangeSequence,
        ui->increaseGainSequence,
        ui->decreaseGainSequence,
        ui->toggleFrequencySequence,
        ui->playPauseSequence,
        ui->toggleLoopSequence,
        ui->increasePlaybackSpeedSequence,
        ui->decreasePlaybackSpeedSequence,
        ui->nextPaletteSequence,
        ui->previousPaletteSequence,
        ui->overlaySequence,
        ui->loggingSequence,
        ui->stillCaptureSequence,
    };
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    for (std::size_t i = 0; i < editors.size(); ++i) {
        editors[i]->setKeySequence(sequences[i]);
        connect(editors[i], &QKeySequenceEdit::keySequenceChanged, this, &KeyboardShortcutConfigDialog::showConflicts);
    }
    showConflicts();
}

void KeyboardShortcutConfigDialog::setVisible(bool visible)
{
    if (visible) {
        buildForm();
    }
    QDialog::setVisible(visible);
}

QString KeyboardShortcutConfigDialog::getConflictWarning() const
{
    // The lines name the actions by the editors' captions, which only the form has.
    const_cast<KeyboardShortcutConfigDialog*>(this)->buildForm();
    return ui->shortcutConflictWarning->text();
}

void KeyboardShortcutConfigDialog::loadShortcuts()
{
    // The program starts with every key answering one action; later, a key the operator saved for two is pointed out
    // in the form instead.
    KeyboardShortcuts::StoredShortcuts stored = KeyboardShortcuts::readStored(
        *settings, loadedOnce ? KeyboardShortcuts::SharedKeys::Keep : KeyboardShortcuts::SharedKeys::Separate);
    loadedOnce = true;
    sequences = stored.sequences;
    repairs = std::move(stored.repairs);
    // At start-up the main window is told once the repaired keys are saved.
    if (startUpSaveDone) {
        tellRepairs();
    }
    if (ui == nullptr) {
        return;
    }
    for (std::size_t i = 0; i < editors.size(); ++i) {
        editors[i]->setKeySequence(sequences[i]);
    }
    showConflicts();
}

void KeyboardShortcutConfigDialog::tellRepairs()
{
    if (repairs.empty() || repairsTold) {
        return;
    }
    // The actions are named by the editors' captions, which only the form has.
    buildForm();
    std::array<QString, KeyboardShortcuts::count> names;
    for (std::size_t i = 0; i < editors.size(); ++i) {
        names[i] = actionName(*this, editors[i]);
    }
    const QString text = QStringLiteral("Keyboard shortcuts from the settings file were changed. ")
        + KeyboardShortcuts::describe(repairs, names).join(QLatin1Char(' '));
    repairsTold = Notices::showToast(Notices::Toast::Warning, text, Notices::untilClosed) != nullptr;
}

void KeyboardShortcutConfigDialog::saveShortcuts()
{
    if (ui != nullptr) {
        for (std::size_t i = 0; i < editors.size(); ++i) {
            sequences[i] = editors[i]->keySequence();
        }
    }
    KeyboardShortcuts::store(*settings, sequences);
    // The toolbars read their keys with settings objects of their own, which see them at once; the file gets them now
    // too, unless the window is still coming up.
    Settings::writeUnlessHeld(*settings);
    Q_EMIT shortcutsUpdated();
}

void KeyboardShortcutConfigDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    loadShortcuts();
}

void KeyboardShortcutConfigDialog::showConflicts()
{
    std::array<QKeySequence, KeyboardShortcuts::count> sequences;
    for (int i = 0; i < KeyboardShortcuts::count; ++i) {
        sequences[i] = editors[i]->keySequence();
    }
    QStringList lines;
    for (const KeyboardShortcuts::Conflict& conflict : KeyboardShortcuts::findConflicts(sequences)) {
        lines << tr("%1 is assigned to both %2 and %3.")
                     .arg(sequences[conflict.first].toString(QKeySequence::NativeText),
                         actionName(*this, editors[conflict.first]), actionName(*this, editors[conflict.second]));
    }
    ui->shortcutConflictWarning->setText(lines.join(QLatin1Char('\n')));
    ui->shortcutConflictWarning->setVisible(!lines.isEmpty());
}

} // namespace CorvaneNerith::TalvexLumora
