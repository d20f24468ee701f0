// The shortcut editor against the real settings file in the test's temporary configuration folder.
#include "app/Settings/KeyboardShortcutConfigDialog.h"

#include "app/Application/LumoraApplication.h"
#include "app/Settings/SettingsControls.h"
#include "app/testing/AppTestSupport.h"
#include "app/testing/SignalLog.h"
#include "gui/testing/EventLoopWait.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <map>

using namespace CorvaneNerith::TalvexLumora;
using CorvaneNerith::GUI::Testing::waitUntil;

namespace {

// Group, key, editor, caption and whether the editor carries the class "keySequenceEdit", in table order.
struct Row
{
    // The settings group is also part of the setting's name, so the same key text may stand for
    // two actions: W occurs once under SonarControlToolbar and once under PlaybackControlToolbar.
    const char* group;
    const char* key;
    // This text is compared as a plain string with what the dialog saves, so it has to be spelled
    // as QKeySequence writes portable text, "Space" for instance.
    const char* defaultText;
    const char* editor;
    const char* caption;
    // False for the three display control rows, whose editors are expected to have an empty class
    // property.
    bool styled;
    // Row of the dialog's grid layout, with the caption in column 0 and the editor in column 1.
    // The numbers jump where a divider and a heading come between two groups: the sonar rows end
    // at 6, a divider takes 7 and a heading 8, and playback begins at 9.
    int gridRow;
};

// The form test, the expected maps and storedTexts() all run over this table. A setting that is
// not listed here is not looked up by storedTexts(), so a new shortcut needs a row before these
// tests can notice whether it is saved.
const Row rows[] = {
    {"SonarControlToolbar", "increaseRangeShortcut", "W", "increaseRangeSequence", "Increase Range:", true, 2},
    {"SonarControlToolbar", "decreaseRangeShortcut", "S", "decreaseRangeSequence", "Decrease Range:", true, 3},
    {"SonarControlToolbar", "increaseGainShortcut", "D", "increaseGainSequence", "Increase Gain:", true, 4},
    {"SonarControlToolbar", "decreaseGainShortcut", "A", "decreaseGainSequence", "Decrease Gain:", true, 5},
    {"SonarControlToolbar", "toggleFrequencyShortcut", "F", "toggleFrequencySequence", "Toggle Frequency:", true, 6},
    {"PlaybackControlToolbar", "playPauseShortcut", "Space", "playPauseSequence", "Play/Pause:", true, 9},
    {"PlaybackControlToolbar", "toggleLoopShortcut", "R", "toggleLoopSequence", "Toggle Loop:", true, 10},
    {"PlaybackControlToolbar", "increaseSpeedShortcut", "W", "increasePlaybackSpeedSequence",
        "Increase Playback Speed:", true, 11},
    {"PlaybackControlToolbar", "decreaseSpeedShortcut", "S", "decreasePlaybackSpeedSequence",
        "Decrease Playback Speed:", true, 12},
    {"DisplayControlToolbar", "nextPaletteShortcut", "E", "nextPaletteSequence", "Next palette:", false, 15},
    {"DisplayControlToolbar", "previousPaletteShortcut", "Q", "previousPaletteSequence", "Previous palette:", false,
        16},
    {"DisplayControlToolbar", "toggleOverlayShortcut", "O", "overlaySequence", "Toggle Overlays:", false, 17},
    {"CaptureToolbar", "startStopLoggingShortcut", "L", "loggingSequence", "Start/Stop Logging:", true, 20},
    {"CaptureToolbar", "stillCaptureShortcut", "C", "stillCaptureSequence", "Still Capture:", true, 21},
};

// Gives the group and key in the path form that QSettings uses, for example
// "SonarControlToolbar/increaseRangeShortcut".
QString settingName(const Row& row)
{
    return QString("%1/%2").arg(row.group, row.key);
}

// Finds an editor by object name at any depth below the dialog. The form must already exist, so a
// dialog that builds its form when shown has to be shown first. The name goes into the failure
// message to tell which editor was not found.
QKeySequenceEdit& editor(const QDialog& dialog, const char* name)
{
    auto* found = dialog.findChild<QKeySequenceEdit*>(name);
    EXPECT_NE(found, nullptr) << name;
    return *found;
}

QString editorText(const QDialog& dialog, const char* name)
{
    // Portable text does not change with the platform or the language, so it can be compared with
    // the stored strings and with the table.
    return editor(dialog, name).keySequence().toString(QKeySequence::PortableText);
}

QPushButton& button(const QDialog& dialog, QDialogButtonBox::StandardButton which)
{
    return *dialog.findChild<QDialogButtonBox*>("buttonBox")->button(which);
}

// The stored texts, read back from the file as another run of the program would.
std::map<QString, QString> storedTexts()
{
    std::map<QString, QString> stored;
    for (const Row& row : rows) {
        const QVariant value = Testing::readSetting(settingName(row));
        // A key that is not in the file is left out, while a key stored with an empty text gets an
        // entry. Comparing whole maps therefore tells "not saved" from "saved as no key".
        if (value.isValid()) {
            stored[settingName(row)] = value.toString();
        }
    }
    return stored;
}

TEST(KeyboardShortcutConfigDialogTest, TheFormListsEveryShortcutUnderItsHeading)
{
    KeyboardShortcutConfigDialog dialog;
    EXPECT_EQ(dialog.objectName(), "KeyboardShortcutConfigDialog");
    EXPECT_EQ(dialog.windowTitle(), "Keyboard Shortcuts");
    EXPECT_EQ(dialog.windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(dialog.size(), QSize(335, 595));
    EXPECT_EQ(dialog.property("class").toString(), "inverted");

    auto* grid = dialog.findChild<QGridLayout*>("gridLayout");
    ASSERT_NE(grid, nullptr);
    const auto widgetAt = [&](int row, int column) {
        // An empty cell has no layout item. It comes back as a null widget, so the assertions
        // below report the row instead of the test crashing.
        QLayoutItem* item = grid->itemAtPosition(row, column);
        return item != nullptr ? item->widget() : nullptr;
    };
    for (const Row& row : rows) {
        auto* label = qobject_cast<QLabel*>(widgetAt(row.gridRow, 0));
        ASSERT_NE(label, nullptr) << row.editor;
        EXPECT_EQ(label->text(), row.caption);
        // Comparing addresses shows that the editor beside this caption is the very one known by
        // that name. Two editors in swapped rows would fail here although both exist.
        EXPECT_EQ(widgetAt(row.gridRow, 1), &editor(dialog, row.editor));
        // A property that was never set reads as an invalid QVariant, whose text is empty, so
        // unstyled editors match "".
        EXPECT_EQ(editor(dialog, row.editor).property("class").toString(), row.styled ? "keySequenceEdit" : "")
            << row.editor;
    }
    const std::map<int, QString> headings
        = {{1, "Sonar Control"}, {8, "Playback Control"}, {14, "Display Control"}, {19, "Capture Control"}};
    for (const auto& [row, text] : headings) {
        auto* heading = qobject_cast<QLabel*>(widgetAt(row, 0));
        ASSERT_NE(heading, nullptr) << row;
        EXPECT_EQ(heading->text(), text);
        EXPECT_EQ(heading->property("class").toString(), "sectionHeading");
    }
    // Each of the first four dividers lies directly above a heading (0 above 1, 7 above 8, 13
    // above 14, 18 above 19), and the last one, 22, separates the capture rows from the button box
    // in row 23.
    for (const int row : {0, 7, 13, 18, 22}) {
        auto* divider = qobject_cast<QFrame*>(widgetAt(row, 0));
        ASSERT_NE(divider, nullptr) << row;
        EXPECT_EQ(divider->frameShape(), QFrame::HLine);
        EXPECT_EQ(divider->property("class").toString(), "sectionDivider");
    }
    auto* buttons = qobject_cast<QDialogButtonBox*>(widgetAt(23, 0));
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->standardButtons(), QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    EXPECT_TRUE(buttons->centerButtons());
}

TEST(KeyboardShortcutConfigDialogTest, TheStartUpSaveWritesEveryDefaultBeforeSayingItIsDone)
{
    KeyboardShortcutConfigDialog dialog;
    Testing::SignalLog log(dialog);
    // Constructing the dialog must not write anything; the values found further down can then only
    // come from the save that the signal sets off.
    EXPECT_TRUE(storedTexts().empty());

    // The test emits the application's signal itself, in place of a real start-up. The log has to
    // be attached before this, or the dialog's answers would be missed.
    Q_EMIT LumoraApplication::instance()->uiConstructed();

    // The order matters: whoever waits for initialSaveDone can rely on shortcutsUpdated having
    // been sent before it.
    EXPECT_EQ(log.getNames(), QStringList({"shortcutsUpdated", "initialSaveDone"}));
    std::map<QString, QString> expected;
    for (const Row& row : rows) {
        expected[settingName(row)] = row.defaultText;
    }
    EXPECT_EQ(storedTexts(), expected);
}

TEST(KeyboardShortcutConfigDialogTest, CancelWritesNothingAndTheNextShowingDropsTheEdit)
{
    // "Up" differs from the default W, so the last check can tell a reload of the stored key from
    // a fall back to the default.
    Testing::seedSettings({{"SonarControlToolbar/increaseRangeShortcut", "Up"}});
    KeyboardShortcutConfigDialog dialog;
    QSignalSpy updated(&dialog, &KeyboardShortcutConfigDialog::shortcutsUpdated);
    dialog.show();
    editor(dialog, "increaseRangeSequence").setKeySequence(QKeySequence("Ctrl+U"));

    button(dialog, QDialogButtonBox::Cancel).click();

    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(updated.count(), 0);
    // The whole map is compared, so this also fails if cancelling writes defaults for the thirteen
    // keys that the file does not hold.
    EXPECT_EQ(storedTexts(), (std::map<QString, QString> {{"SonarControlToolbar/increaseRangeShortcut", "Up"}}));
    // The same dialog object is shown again and still had Ctrl+U in its editor when it was
    // cancelled. Showing it must read the settings anew.
    dialog.show();
    EXPECT_EQ(editorText(dialog, "increaseRangeSequence"), "Up");
}

TEST(KeyboardShortcutConfigDialogTest, SaveWritesAllFourteenAndAnnouncesItOnce)
{
    KeyboardShortcutConfigDialog dialog;
    QSignalSpy updated(&dialog, &KeyboardShortcutConfigDialog::shortcutsUpdated);
    dialog.show();
    editor(dialog, "toggleLoopSequence").setKeySequence(QKeySequence("Ctrl+L"));
    // A cleared editor must be saved as an empty text and not skipped. That is why the count below
    // is still 14 and the lookup of stillCaptureShortcut finds an entry.
    editor(dialog, "stillCaptureSequence").clear();

    button(dialog, QDialogButtonBox::Save).click();

    EXPECT_FALSE(dialog.isVisible());
    // One signal covers the whole save, even though two keys were edited and fourteen were
    // written.
    EXPECT_EQ(updated.count(), 1);
    const std::map<QString, QString> stored = storedTexts();
    EXPECT_EQ(stored.size(), 14u);
    EXPECT_EQ(stored.at("PlaybackControlToolbar/toggleLoopShortcut"), "Ctrl+L");
    EXPECT_EQ(stored.at("CaptureToolbar/stillCaptureShortcut"), "");
    // This editor was not touched; its default is written along with the edited keys.
    EXPECT_EQ(stored.at("PlaybackControlToolbar/playPauseShortcut"), "Space");
}

// Built to make its form when it is first shown (as the settings panel builds it at start-up), the dialog has no
// form until then, yet its start-up save writes what its editors will show, and its first showing shows it.
TEST(KeyboardShortcutConfigDialogTest, AFormMadeWhenShownLoadsAndSavesTheSameKeys)
{
    // One key that differs from its default and one that is deliberately empty: the start-up save
    // must keep both, while the twelve missing keys are filled in with their defaults.
    Testing::seedSettings(
        {{"PlaybackControlToolbar/toggleLoopShortcut", "Ctrl+L"}, {"CaptureToolbar/stillCaptureShortcut", ""}});
    KeyboardShortcutConfigDialog dialog(nullptr, KeyboardShortcutConfigDialog::FormBuilding::WhenShown);
    // Without editors, the save below cannot take its values from the form; it has to work from
    // the stored keys alone.
    EXPECT_TRUE(dialog.findChildren<QKeySequenceEdit*>().isEmpty());
    Testing::SignalLog log(dialog);

    Q_EMIT LumoraApplication::instance()->uiConstructed();

    EXPECT_EQ(log.getNames(), QStringList({"shortcutsUpdated", "initialSaveDone"}));
    std::map<QString, QString> expected;
    for (const Row& row : rows) {
        expected[settingName(row)] = row.defaultText;
    }
    expected["PlaybackControlToolbar/toggleLoopShortcut"] = "Ctrl+L";
    expected["CaptureToolbar/stillCaptureShortcut"] = "";
    EXPECT_EQ(storedTexts(), expected);

    dialog.show();
    EXPECT_EQ(dialog.objectName(), "KeyboardShortcutConfigDialog");
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    for (const Row& row : rows) {
        // The editors are built only now, after the save, and must agree with what was written
        // before they existed, including the empty key.
        EXPECT_EQ(editorText(dialog, row.editor), expected[settingName(row)]) << row.editor;
    }
}

// A stored value that names no keys would leave its action without one: it gets its default back.
TEST(KeyboardShortcutConfigDialogTest, StoredValuesOtherThanKeysShowTheirDefaults)
{
    // The file is written as raw text to get values that the dialog itself would not save.
    // QSettings turns @Point(1 2) into a QPoint, which is no text at all, and the quotes keep
    // "Ctrl+A, B" one string, since QSettings splits an unquoted value at its commas. The empty
    // value is different from the two unusable ones: it means that the action has no key and is
    // kept.
    Testing::writeSettingsFileText("[SonarControlToolbar]\n"
                                   "increaseRangeShortcut=\n"
                                   "decreaseRangeShortcut=Ctrl+Banana\n"
                                   "increaseGainShortcut=@Point(1 2)\n"
                                   "[CaptureToolbar]\n"
                                   "stillCaptureShortcut=\"Ctrl+A, B\"\n");
    KeyboardShortcutConfigDialog dialog;
    EXPECT_EQ(editorText(dialog, "increaseRangeSequence"), "");
    EXPECT_EQ(editorText(dialog, "decreaseRangeSequence"), "S");
    EXPECT_EQ(editorText(dialog, "increaseGainSequence"), "D");
    EXPECT_EQ(editorText(dialog, "stillCaptureSequence"), "Ctrl+A, B");
    // Keys that are not stored take their defaults.
    EXPECT_EQ(editorText(dialog, "decreaseGainSequence"), "A");

    dialog.saveShortcuts();
    // An empty key stays empty rather than returning to its default.
    KeyboardShortcutConfigDialog next;
    EXPECT_EQ(editorText(next, "increaseRangeSequence"), "");
    EXPECT_EQ(Testing::readSetting("SonarControlToolbar/increaseRangeShortcut").toString(), "");
}

TEST(KeyboardShortcutConfigDialogTest, AKeyWithModifiersTypedIntoAnEditorComesBackUnchanged)
{
    KeyboardShortcutConfigDialog dialog;
    dialog.show();
    QKeySequenceEdit& edit = editor(dialog, "playPauseSequence");
    // The editor holds the default Space at this point. It is emptied so that the typed chord is
    // the whole sequence and is not added to an earlier one.
    edit.clear();
    edit.setFocus();
    // The spy must exist before the key is typed, because the wait below depends on its count.
    QSignalSpy finished(&edit, &QKeySequenceEdit::editingFinished);
    QTest::keyClick(&edit, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    // The editor ends a sequence after a pause without keys.
    ASSERT_TRUE(waitUntil([&] { return finished.count() > 0; }));

    button(dialog, QDialogButtonBox::Save).click();

    // The typed chord is checked in the file first and then through a second dialog, so an error
    // in writing can be told from one in reading.
    EXPECT_EQ(Testing::readSetting("PlaybackControlToolbar/playPauseShortcut").toString(), "Ctrl+Shift+R");
    KeyboardShortcutConfigDialog next;
    EXPECT_EQ(editorText(next, "playPauseSequence"), "Ctrl+Shift+R");
}

TEST(KeyboardShortcutConfigDialogTest, OneKeyForTwoActionsShownTogetherIsPointedOutButStillSaved)
{
    KeyboardShortcutConfigDialog dialog;
    dialog.show();
    auto* warning = dialog.findChild<QLabel*>("shortcutConflictWarning");
    ASSERT_NE(warning, nullptr);
    // The defaults give W and S to sonar control and to playback, which are never shown together.
    EXPECT_TRUE(dialog.getConflictWarning().isEmpty());
    EXPECT_FALSE(warning->isVisible());

    // E is the default of Next palette, so this single change is enough for a conflict between two
    // toolbars that are shown together. The notice must follow the edit at once, without a save.
    editor(dialog, "increaseRangeSequence").setKeySequence(QKeySequence("E"));
    // The notice uses the captions of the form without their colons.
    EXPECT_EQ(dialog.getConflictWarning(), "E is assigned to both Increase Range and Next palette.");
    // A child widget counts as visible only while its window is shown, which is why the dialog is
    // shown at the start of this test.
    EXPECT_TRUE(warning->isVisible());

    button(dialog, QDialogButtonBox::Save).click();
    EXPECT_EQ(Testing::readSetting("SonarControlToolbar/increaseRangeShortcut").toString(), "E");

    // Showing again reads the stored conflict and points it out at once; mending it takes the notice away.
    dialog.show();
    EXPECT_FALSE(dialog.getConflictWarning().isEmpty());
    editor(dialog, "increaseRangeSequence").setKeySequence(QKeySequence("W"));
    EXPECT_TRUE(dialog.getConflictWarning().isEmpty());
    EXPECT_FALSE(warning->isVisible());
}

TEST(KeyboardShortcutConfigDialogTest, SavingLeavesTheOtherOwnersGroupsInTheFile)
{
    // Two groups that the shortcut table does not contain. A save that rewrote the file from the
    // fourteen shortcuts alone would drop them.
    Testing::writeSettingsFileText("[GeneralSettings]\nthemeIndex=2\n[SavedSonar-7]\nrange=12.5\n");
    KeyboardShortcutConfigDialog dialog;
    dialog.saveShortcuts();
    EXPECT_EQ(Testing::readSetting("GeneralSettings/themeIndex").toInt(), 2);
    EXPECT_EQ(Testing::readSetting("SavedSonar-7/range").toDouble(), 12.5);
}

TEST(KeyboardShortcutConfigDialogTest, AnUnreadableSettingsFileGivesTheDefaultsAndSavingDoesNoHarm)
{
    // A folder where the file should be can be neither read nor written.
    const QString path = Testing::getSettingsFilePath();
    // Making a folder at the file's own path blocks reading and writing without depending on file
    // permissions.
    ASSERT_TRUE(QDir().mkpath(path));
    {
        KeyboardShortcutConfigDialog dialog;
        EXPECT_EQ(editorText(dialog, "playPauseSequence"), "Space");
        QSignalSpy updated(&dialog, &KeyboardShortcutConfigDialog::shortcutsUpdated);
        dialog.saveShortcuts();
        // The signal is sent although nothing could be stored, so listeners are still told to take
        // the keys.
        EXPECT_EQ(updated.count(), 1);
    }
    // A failed save must leave what stands at the path as it was, not replace it with a file.
    EXPECT_TRUE(QFileInfo(path).isDir());
    QDir(path).removeRecursively();
}

// A hand-edited file that gives one key to two actions shown together (the key would do nothing) and names no key for
// a third: the program starts with the first action keeping the key, the others on their defaults or without a key
// where that default is taken, saves that, and says so once in the window.
TEST(KeyboardShortcutConfigDialogTest, StoredKeysThatCannotWorkAreChangedAndToldOnce)
{
    // In table order Next palette comes before Start/Stop Logging, so it keeps L, and logging is
    // left without a key because L is its own default too. Previous palette keeps X in the same
    // way, but the default C of Still Capture is free and is used. Toggle Overlays can take its
    // default O because nobody else holds it.
    Testing::writeSettingsFileText("[DisplayControlToolbar]\n"
                                   "nextPaletteShortcut=L\n"
                                   "previousPaletteShortcut=X\n"
                                   "toggleOverlayShortcut=Banana\n"
                                   "[CaptureToolbar]\n"
                                   "startStopLoggingShortcut=L\n"
                                   "stillCaptureShortcut=X\n");
    // The file must be complete before this line, since the program reads and mends the keys while
    // it starts.
    Testing::RunningProgram program;
    const QWidget& window = program.getWindow();

    // Values that name no key are told first and shared keys after them in table order, so Banana
    // comes before L although Next palette precedes Toggle Overlays in the table.
    const QString told = "Keyboard shortcuts from the settings file were changed. "
                         "\"Banana\" stored for Toggle Overlays names no key: Toggle Overlays has its default O. "
                         "L is set for both Next palette and Start/Stop Logging, and Next palette keeps it: "
                         "Start/Stop Logging has no key, since its default L is taken by Next palette. "
                         "X is set for both Previous palette and Still Capture, and Previous palette keeps it: "
                         "Still Capture has its default C.";
    EXPECT_TRUE(Testing::isToastShown(window, told)) << Testing::getShownToastTexts(window).join('\n').toStdString();
    EXPECT_EQ(Testing::readSetting("DisplayControlToolbar/nextPaletteShortcut").toString(), "L");
    EXPECT_EQ(Testing::readSetting("DisplayControlToolbar/toggleOverlayShortcut").toString(), "O");
    EXPECT_EQ(Testing::readSetting("CaptureToolbar/startStopLoggingShortcut").toString(), "");
    EXPECT_EQ(Testing::readSetting("CaptureToolbar/stillCaptureShortcut").toString(), "C");
    // The toolbars hold what was saved: no key answers two shortcuts.
    QStringList keys;
    for (const QShortcut* shortcut : window.findChildren<QShortcut*>()) {
        keys << shortcut->key().toString(QKeySequence::PortableText);
    }
    // Next palette, Previous palette, Toggle Overlays and Still Capture must each have exactly one
    // shortcut in the window. A count of 2 for L would mean that logging still held it, and Qt
    // would then treat the key as ambiguous.
    for (const char* key : {"L", "X", "O", "C"}) {
        EXPECT_EQ(keys.count(key), 1) << key;
    }

    // Edited by hand again while the program runs: the editor shows the change, and the window has said it already.
    Testing::writeSettingsFileText("[DisplayControlToolbar]\nnextPaletteShortcut=Banana\n");
    // Every settings object of the program reads the file anew once one of them looks at it again.
    EXPECT_EQ(Testing::readSetting("DisplayControlToolbar/nextPaletteShortcut").toString(), "Banana");
    auto& dialog = window.findChild<SettingsControls*>()->getShortcutDialog();
    dialog.loadShortcuts();
    // Banana is replaced by the default E, which no other action holds here.
    EXPECT_EQ(editorText(dialog, "nextPaletteSequence"), "E");
    // The filter picks out the notices by their opening words, so other toasts in the window do
    // not disturb the count.
    EXPECT_EQ(Testing::getShownToastTexts(window).filter("Keyboard shortcuts from the settings file").size(), 1);
}

} // namespace
