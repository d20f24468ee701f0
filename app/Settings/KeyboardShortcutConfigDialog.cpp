#include "app/Settings/KeyboardShortcutConfigDialog.h"

#include "app/Application/LumoraApplication.h"
#include "app/Settings/SettingsFile.h"
#include "app/Settings/SettingsValues.h"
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

KeyboardShortcutConfigDialog::KeyboardShortcutConfigDialog(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui_KeyboardShortcutConfigDialog>())
    , settings(Settings::openSettingsFile())
{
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

    connect(LumoraApplication::instance(), &LumoraApplication::uiConstructed, this, [this] {
        saveShortcuts();
        Q_EMIT initialSaveDone();
    });
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(this, &QDialog::accepted, this, &KeyboardShortcutConfigDialog::saveShortcuts);
    for (QKeySequenceEdit* editor : editors) {
        connect(editor, &QKeySequenceEdit::keySequenceChanged, this, &KeyboardShortcutConfigDialog::showConflicts);
    }

    loadShortcuts();
}

KeyboardShortcutConfigDialog::~KeyboardShortcutConfigDialog() = default;

QString KeyboardShortcutConfigDialog::getConflictWarning() const
{
    return ui->shortcutConflictWarning->text();
}

void KeyboardShortcutConfigDialog::loadShortcuts()
{
    for (int i = 0; i < KeyboardShortcuts::count; ++i) {
        const KeyboardShortcuts::Shortcut& shortcut = KeyboardShortcuts::all[i];
        settings->beginGroup(QLatin1String(shortcut.group));
        const QVariant stored
            = Settings::readValue(*settings, QLatin1String(shortcut.key), QLatin1String(shortcut.defaultKeys));
        settings->endGroup();
        editors[i]->setKeySequence(KeyboardShortcuts::fromSetting(stored));
    }
    showConflicts();
}

void KeyboardShortcutConfigDialog::saveShortcuts()
{
    for (int i = 0; i < KeyboardShortcuts::count; ++i) {
        const KeyboardShortcuts::Shortcut& shortcut = KeyboardShortcuts::all[i];
        settings->beginGroup(QLatin1String(shortcut.group));
        settings->setValue(QLatin1String(shortcut.key), KeyboardShortcuts::toText(editors[i]->keySequence()));
        settings->endGroup();
    }
    // Written now, so that the toolbars that read their keys on this signal find them in the file.
    settings->sync();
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
