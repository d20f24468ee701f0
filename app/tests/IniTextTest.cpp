#include "app/Settings/IniText.h"

#include "core/testing/TemporaryFolder.h"

#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <string>

using namespace CorvaneNerith::TalvexLumora::Settings;

namespace {

// Random values made of what INI values have special meaning for (quotes, escapes of every kind, commas, comments,
// line ends, blanks, bytes beyond ASCII), one key a line: the scanner must find the same keys with the same values as
// Qt's own reader. A value that Qt's reader turns into something other than text (one that begins with '@' once
// unescaped) is left out of the comparison; what the scanner hands on for those is the text compared here.
TEST(IniTextTest, SplitsAndUnescapesAsQtReads)
{
    const std::string alphabet = std::string("ab \t\"\\\\\\,,;=xX4f07nrt?'\n\r") + "\xe9\xff";
    std::mt19937 random(20240611);
    CorvaneNerith::Testing::TemporaryFolder folder;
    int compared = 0;
    for (int round = 0; round < 200; ++round) {
        for (const bool withMark : {false, true}) {
            QByteArray file = withMark ? QByteArray("\xef\xbb\xbf") : QByteArray();
            file += "[General]\n";
            for (int line = 0; line < 20; ++line) {
                file += "k" + QByteArray::number(line) + "=";
                const int length = static_cast<int>(random() % 12);
                for (int i = 0; i < length; ++i) {
                    file += alphabet[random() % alphabet.size()];
                }
                file += "\n";
            }
            const QString path = QString::fromStdString(folder.pathOf("random.ini"));
            {
                QFile written(path);
                ASSERT_TRUE(written.open(QIODevice::WriteOnly | QIODevice::Truncate));
                written.write(file);
            }

            // Only the keys as written: where a line end left the rest of a value at the start of a line, that rest
            // reads as a key of Qt's own making.
            const QRegularExpression writtenKey(QStringLiteral("^k[0-9]+$"));
            std::map<QString, QStringList> scanned;
            const bool utf8 = IniText::startsWithUtf8Mark(file);
            for (const IniText::KeyLine& line : IniText::findKeyLines(file)) {
                const QByteArray keyBytes = file.mid(line.start, line.valueStart - 1 - line.start);
                const QString key = QString::fromLatin1(keyBytes.constData(), keyBytes.size()).trimmed();
                if (writtenKey.match(key).hasMatch()) {
                    scanned[key] = IniText::unescapeValue(file, line.valueStart, line.end, utf8);
                }
            }
            // A fresh file name each round: Qt keeps files it has read, keyed by name, size and time.
            const QString copy = path + QString::number(round) + (withMark ? "m" : "");
            ASSERT_TRUE(QFile::copy(path, copy));
            QSettings settings(copy, QSettings::IniFormat);
            const QStringList keys = settings.childKeys().filter(writtenKey);
            ASSERT_EQ(static_cast<std::size_t>(keys.size()), scanned.size()) << file.toStdString();
            for (const QString& key : keys) {
                ASSERT_EQ(scanned.count(key), 1U) << key.toStdString() << " in " << file.toStdString();
                const QStringList& items = scanned[key];
                if (std::any_of(items.begin(), items.end(), [](const QString& item) { return item.startsWith('@'); })) {
                    continue;
                }
                const QVariant value = settings.value(key);
                const QStringList read = value.userType() == QMetaType::QStringList ? value.toStringList()
                                                                                    : QStringList {value.toString()};
                EXPECT_EQ(read, items) << key.toStdString() << " in " << file.toStdString();
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 2000);
}

} // namespace
