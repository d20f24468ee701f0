// The stored form of the toolbars' shortcuts and the rule for keys that would answer two actions at once.
#include "app/Settings/KeyboardShortcuts.h"

#include <QStringList>
#include <QVariant>
#include <gtest/gtest.h>
#include <vector>

using namespace CorvaneNerith::TalvexLumora;
namespace Shortcuts = CorvaneNerith::TalvexLumora::KeyboardShortcuts;

namespace {

TEST(KeyboardShortcutsTest, StoredValuesReadBackAsTheKeysTheyName)
{
    const struct
    {
        const char* name;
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
    for (const char* text : {"Ctrl+Shift+R", "Space", "Alt+F4", "Meta+W", "Ctrl+A, B", ","}) {
        const QKeySequence sequence = Shortcuts::fromSetting(QString(text));
        EXPECT_EQ(Shortcuts::toText(sequence), text);
        EXPECT_EQ(Shortcuts::fromSetting(Shortcuts::toText(sequence)), sequence) << text;
    }
}

std::array<QKeySequence, Shortcuts::count> defaults()
{
    std::array<QKeySequence, Shortcuts::count> sequences;
    for (int i = 0; i < Shortcuts::count; ++i) {
        sequences[i] = Shortcuts::fromSetting(QString(Shortcuts::all[i].defaultKeys));
    }
    return sequences;
}

int indexOf(const char* key)
{
    for (int i = 0; i < Shortcuts::count; ++i) {
        if (QString(Shortcuts::all[i].name) == key) {
            return i;
        }
    }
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

} // namespace
