#pragma once

#include "app/Settings/KeyboardShortcuts.h"

#include <QDialog>
#include <array>
#include <memory>

class QKeySequenceEdit;
class QSettings;
class QShowEvent;
class Ui_KeyboardShortcutConfigDialog;

namespace CorvaneNerith::TalvexLumora {

// The frameless dialog "Keyboard Shortcuts" in which the operator assigns the keys of the toolbars' fourteen
// shortcuts. It owns those settings: on uiConstructed it writes all of them (the defaults on a first start), so that
// the toolbars read them without defaults of their own, and again whenever the operator saves.
//
// It points out, without refusing the save, one key given to two actions whose toolbars are shown at the same time.
// Sonar control and playback may share keys: the two are never shown together. GUI thread only.
class KeyboardShortcutConfigDialog : public QDialog
{
    Q_OBJECT

public:
    explicit KeyboardShortcutConfigDialog(QWidget* parent = nullptr);
    ~KeyboardShortcutConfigDialog() override;

    KeyboardShortcutConfigDialog(const KeyboardShortcutConfigDialog&) = delete;
    KeyboardShortcutConfigDialog& operator=(const KeyboardShortcutConfigDialog&) = delete;

    // The conflict shown under the buttons, one line per pair of actions; empty when there is none.
    QString getConflictWarning() const;

public slots:
    // Editors from the settings file; the default for a missing key, none for an empty or unreadable one.
    void loadShortcuts();
    // Settings file from the editors, then shortcutsUpdated.
    void saveShortcuts();

signals:
    // The fourteen keys have just been written.
    void shortcutsUpdated();
    // The start-up save is complete.
    void initialSaveDone();

protected:
    // Every showing starts from what is stored: edits that were not saved are dropped.
    void showEvent(QShowEvent* event) override;

private:
    void showConflicts();

    std::unique_ptr<Ui_KeyboardShortcutConfigDialog> ui;
    std::unique_ptr<QSettings> settings;
    // In the order of KeyboardShortcuts::all.
    std::array<QKeySequenceEdit*, KeyboardShortcuts::count> editors {};
};

} // namespace CorvaneNerith::TalvexLumora
