#pragma once

#include "app/Settings/KeyboardShortcuts.h"

#include <QDialog>
#include <array>
#include <memory>
#include <vector>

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
// Sonar control and playback may share keys: the two are never shown together. What it loads from the file is made
// usable first (KeyboardShortcuts::resolve): a stored value that names no keys gives its action its default, and at
// start-up a key stored for two actions shown together (which would make it do nothing) stays with the first, the
// later one getting its default or no key; the start-up save writes that, and the operator is told once per run, in
// the main window, what was changed.
//
// The settings panel builds the dialog at start-up but its form only when it is first shown: the keys it loads and
// saves meanwhile are the ones its editors will show. GUI thread only.
class KeyboardShortcutConfigDialog : public QDialog
{
    Q_OBJECT

public:
    enum class FormBuilding
    {
        Now,
        // Before the first showing, or with buildForm.
        WhenShown,
    };

    explicit KeyboardShortcutConfigDialog(QWidget* parent = nullptr, FormBuilding building = FormBuilding::Now);
    ~KeyboardShortcutConfigDialog() override;

    KeyboardShortcutConfigDialog(const KeyboardShortcutConfigDialog&) = delete;
    KeyboardShortcutConfigDialog& operator=(const KeyboardShortcutConfigDialog&) = delete;

    // Builds the form, with the keys last loaded in its editors, unless it is built already.
    void buildForm();
    // Builds the form before the dialog is first shown.
    void setVisible(bool visible) override;

    // The conflict shown under the buttons, one line per pair of actions; empty when there is none. Builds the form.
    QString getConflictWarning() const;

public slots:
    // Editors from the settings file; the default for a missing or unreadable key, none for an empty one.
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
    // Tells the operator what the last load changed, unless told in this run already.
    void tellRepairs();

    // Null until the form is built.
    std::unique_ptr<Ui_KeyboardShortcutConfigDialog> ui;
    std::unique_ptr<QSettings> settings;
    // In the order of KeyboardShortcuts::all: the editors once built, and the keys they show (or will show).
    std::array<QKeySequenceEdit*, KeyboardShortcuts::count> editors {};
    std::array<QKeySequence, KeyboardShortcuts::count> sequences;
    // What the last load changed of the stored keys.
    std::vector<KeyboardShortcuts::Repair> repairs;
    bool loadedOnce = false;
    bool startUpSaveDone = false;
    bool repairsTold = false;
};

} // namespace CorvaneNerith::TalvexLumora
