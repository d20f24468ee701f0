// The stored form of the toolbars' shortcuts and the rule for keys that would answer two actions at once.
#include "app/Settings/KeyboardShortcuts.h"

#include <QPoint>
#include <QStringList>
#include <QVariant>
#include <gtest/gtest.h>
#include <vector>

using namespace CorvaneNerith::TalvexLumora;
namespace Shortcuts = CorvaneNerith::TalvexLumora::KeyboardShortcuts;

namespace {

// Runs each value through fromSetting() and back through toText(), so one text comparison covers
// the accepted forms and the refused ones. Refused values come out as no key: a single unknown
// chord spoils the whole sequence, so "A, Banana" does not become "A". Empty and missing values
// look alike at this level; resolve() is what treats them differently.
TEST(KeyboardShortcutsTest, StoredValuesReadBackAsTheKeysTheyName)
{
    const struct
    {
        const char* name;
        // A QVariant and not a text, because QSettings may hand back other types. An unquoted
        // Ctrl+A, B in the file arrives as a list of two strings, which must be put together again
        // as one sequence of two chords.
        QVariant stored;
        QString expected; // portable text; empty for no key
    } cases[] = {
        {"letter", QString("W"), "W"},
        {"space bar", QString("Space"), "Space"},
        {"modifiers", QString("Ctrl+Shift+R"), "Ctrl+Shift+R"},
        {"comma key", QString(","), ","},
        {"two chords", QString("Ctrl+A, B"), "Ctrl+A, B"},
        {"two chords written by hand without quotes", QStringList {"Ctrl+A", "B"}, "Ctrl+A, B"},
        {"sequence value of this run", QVariant::fromValue(QKeySequence("Ctrl+Q")), "Ctrl+Q"},
        {"empty", QString(""), ""},
        {"missing", QVariant(), ""},
        {"not a key", QString("Banana"), ""},
        {"modifier without key", QString("Ctrl+"), ""},
        {"one unknown chord among good ones", QString("A, Banana"), ""},
        {"wrong type", QVariant(42), ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Shortcuts::toText(Shortcuts::fromSetting(c.stored)), c.expected) << c.name;
    }
}

TEST(KeyboardShortcutsTest, TextRoundTripsUnchanged)
{
    // The comma is the difficult case, as it is both a key and the separator between two chords.
    for (const char* text : {"Ctrl+Shift+R", "Space", "Alt+F4", "Meta+W", "Ctrl+A, B", ","}) {
        const QKeySequence sequence = Shortcuts::fromSetting(QString(text));
        EXPECT_EQ(Shortcuts::toText(sequence), text);
        EXPECT_EQ(Shortcuts::fromSetting(Shortcuts::toText(sequence)), sequence) << text;
    }
}

// The keys of an untouched installation, in the order of the shortcut table. The tests below
// change single entries of a fresh copy.
std::array<QKeySequence, Shortcuts::count> defaults()
{
    std::array<QKeySequence, Shortcuts::count> sequences;
    for (int i = 0; i < Shortcuts::count; ++i) {
        sequences[i] = Shortcuts::fromSetting(QString(Shortcuts::all[i].defaultKeys));
    }
    return sequences;
}

// Turns a setting's key name into its position in the shortcut table, which is also its position
// in the arrays of sequences, stored values and names.
int indexOf(const char* key)
{
    for (int i = 0; i < Shortcuts::count; ++i) {
        // The QString makes this a comparison of characters; two plain char pointers would be
        // compared by address.
        if (QString(Shortcuts::all[i].name) == key) {
            return i;
        }
    }
    // An unknown name is a mistake in a test table. It is reported as a failure, and 0 is returned
    // so that the caller still has a valid index.
    ADD_FAILURE() << "no shortcut " << key;
    return 0;
}

TEST(KeyboardShortcutsTest, OnlyKeysOfToolbarsShownTogetherConflict)
{
    namespace Key = Shortcuts::Key;
    const struct
    {
        const char* name;
        std::vector<std::pair<const char*, const char*>> changes; // key, new keys
        // The expected pairs follow table order, both inside a pair and from pair to pair, because
        // the vectors are compared element by element. With C on Toggle Frequency, Next palette
        // and Still Capture, all three pairs are expected: the first action with each of the other
        // two, then those two together.
        std::vector<std::pair<const char*, const char*>> expected; // the two actions of each conflict
    } cases[] = {
        {"defaults share W and S between sonar control and playback only", {}, {}},
        {"sonar control and display control", {{Key::increaseRange, "E"}}, {{Key::increaseRange, Key::nextPalette}}},
        {"playback and capture", {{Key::playPause, "L"}}, {{Key::playPause, Key::startStopLogging}}},
        {"display control and capture", {{Key::stillCapture, "O"}}, {{Key::toggleOverlay, Key::stillCapture}}},
        {"within one toolbar", {{Key::increaseGain, "A"}}, {{Key::increaseGain, Key::decreaseGain}}},
        {"sonar control and playback", {{Key::toggleFrequency, "Space"}}, {}},
        {"same letter with a modifier", {{Key::nextPalette, "Ctrl+Q"}}, {}},
        {"cleared actions", {{Key::nextPalette, ""}, {Key::previousPalette, ""}}, {}},
        {"three actions", {{Key::nextPalette, "C"}, {Key::toggleFrequency, "C"}},
            {{Key::toggleFrequency, Key::nextPalette}, {Key::toggleFrequency, Key::stillCapture},
                {Key::nextPalette, Key::stillCapture}}},
    };
    for (const auto& c : cases) {
        auto sequences = defaults();
        for (const auto& [key, keys] : c.changes) {
            sequences[indexOf(key)] = QKeySequence::fromString(keys, QKeySequence::PortableText);
        }
        std::vector<Shortcuts::Conflict> expected;
        for (const auto& [first, second] : c.expected) {
            expected.push_back({indexOf(first), indexOf(second)});
        }
        EXPECT_EQ(Shortcuts::findConflicts(sequences), expected) << c.name;
    }
}

// What the editor makes of the stored keys: a value that names no keys, or a key stored for two actions shown
// together, gives the later action its default, or no key when an action shown with it holds that default. Each
// change is said in one sentence.
TEST(KeyboardShortcutsTest, StoredKeysAreMadeUsable)
{
    namespace Key = Shortcuts::Key;
    // An action missing from the file counts as holding its default, so a later action that stores
    // the same key loses it: Q stays with the previous palette. A default that only replaces an
    // unusable value is weaker. With Banana stored for increaseRange and W for decreaseGain, the
    // stored W wins although decreaseGain comes later, and increaseRange ends without a key.
    const struct
    {
        const char* name;
        std::vector<std::pair<const char*, QVariant>> stored; // the keys the file holds; the others are missing
        // Actions that are not listed must end on their defaults. An empty list beside a filled
        // "said" therefore means that the stored value was replaced by the default.
        std::vector<std::pair<const char*, const char*>> changed; // what differs from the defaults afterwards
        QStringList said;
    } cases[] = {
        {"a first start", {}, {}, {}},
        {"an empty value is no key", {{Key::increaseRange, QString("")}}, {{Key::increaseRange, ""}}, {}},
        {"keys with modifiers", {{Key::playPause, QString("Ctrl+Shift+R")}}, {{Key::playPause, "Ctrl+Shift+R"}}, {}},
        {"sonar control and playback may share keys", {{Key::increaseRange, QString("Space")}},
            {{Key::increaseRange, "Space"}}, {}},
        {"text that names no key", {{Key::decreaseRange, QString("Ctrl+Banana")}}, {},
            {"\"Ctrl+Banana\" stored for decreaseRangeShortcut names no key: decreaseRangeShortcut has its default S."}},
        {"a value of another kind", {{Key::increaseGain, QPoint(1, 2)}}, {},
            {"The value stored for increaseGainShortcut names no key: increaseGainShortcut has its default D."}},
        {"two stored keys the same", {{Key::playPause, QString("X")}, {Key::toggleLoop, QString("X")}},
            {{Key::playPause, "X"}},
            {"X is set for both playPauseShortcut and toggleLoopShortcut, and playPauseShortcut keeps it: "
             "toggleLoopShortcut has its default R."}},
        {"a stored key that an earlier action has by default", {{Key::stillCapture, QString("Q")}}, {},
            {"Q is set for both previousPaletteShortcut and stillCaptureShortcut, and previousPaletteShortcut keeps "
             "it: stillCaptureShortcut has its default C."}},
        {"the default of the later action is the key itself", {{Key::increaseRange, QString("E")}},
            {{Key::increaseRange, "E"}, {Key::nextPalette, ""}},
            {"E is set for both increaseRangeShortcut and nextPaletteShortcut, and increaseRangeShortcut keeps it: "
             "nextPaletteShortcut has no key, since its default E is taken by increaseRangeShortcut."}},
        {"a stored key wins over a default", {{Key::increaseRange, QString("Banana")}, {Key::decreaseGain, QString("W")}},
            {{Key::increaseRange, ""}, {Key::decreaseGain, "W"}},
            {"\"Banana\" stored for increaseRangeShortcut names no key: increaseRangeShortcut has no key, since its "
             "default W is taken by decreaseGainShortcut."}},
    };
    // The key names serve as captions here, so the expected sentences do not depend on the wording
    // in the dialog.
    std::array<QString, Shortcuts::count> names;
    for (int i = 0; i < Shortcuts::count; ++i) {
        names[i] = Shortcuts::all[i].name;
    }
    for (const auto& c : cases) {
        // Entries that the case does not fill stay invalid QVariants, which is how a missing
        // setting looks to resolve().
        std::array<QVariant, Shortcuts::count> stored;
        for (const auto& [key, value] : c.stored) {
            stored[indexOf(key)] = value;
        }
        auto expected = defaults();
        for (const auto& [key, keys] : c.changed) {
            expected[indexOf(key)] = QKeySequence::fromString(keys, QKeySequence::PortableText);
        }

        const Shortcuts::StoredShortcuts resolved = Shortcuts::resolve(stored);

        for (int i = 0; i < Shortcuts::count; ++i) {
            EXPECT_EQ(Shortcuts::toText(resolved.sequences[i]), Shortcuts::toText(expected[i]))
                << c.name << ": " << Shortcuts::all[i].name;
        }
        // The whole list is compared, so a change that goes unmentioned fails, and so does a
        // sentence about an action that needed none, such as one with an empty value.
        EXPECT_EQ(Shortcuts::describe(resolved.repairs, names), c.said) << c.name;
        // Nothing that is left answers one key twice.
        EXPECT_TRUE(Shortcuts::findConflicts(resolved.sequences).empty()) << c.name;
    }
}

} // namespace
