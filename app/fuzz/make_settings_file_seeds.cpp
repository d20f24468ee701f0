// Writes the settings_file target's seed corpus into the folder given: settings files as Qt writes them for every kind
// of value the program could store (each in Qt's binary forms too), a file with every group the program keeps, and
// hand edits of the kinds the cleaner's tests use (a list claiming 2^31 - 1 items, written in each of the disguises an
// INI value allows, a byte-order mark, line ends of two bytes).
#include "app/testing/QtValueStreams.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDate>
#include <QFile>
#include <QPoint>
#include <QRect>
#include <QSettings>
#include <QSize>
#include <QStringList>
#include <QVariant>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using CorvaneNerith::TalvexLumora::Testing::streamOf;

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The value in the "@DateTime(" form, which Qt writes only for date-times: every other kind is tried in it too.
QByteArray dateTimeForm(const QVariant& value)
{
    QByteArray line = "v=@DateTime(";
    for (const char byte : streamOf(value, QDataStream::Qt_5_6)) {
        // Each byte escaped: a backslash ends the hex digits of the escape before it.
        line += QByteArray("\\x") + QByteArray::number(static_cast<unsigned char>(byte), 16);
    }
    return line + ")\n";
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    bool written = true;

    const std::vector<std::pair<const char*, QVariant>> values {
        {"flag", true},
        {"number", 42},
        {"decimal", 1.25},
        {"text", QStringLiteral("a, \"b\" ; c")},
        {"list", QStringList {"x", "y"}},
        {"nested", QVariantList {1, QStringLiteral("a"), QVariantList {2.5f, QVariantMap {{"k", QPointF(1, 2)}}}}},
        {"map", QVariantMap {{"k", 1}, {"l", QStringList {"m"}}}},
        {"point", QPoint(3, -4)},
        {"size", QSize(10, 20)},
        {"rect", QRect(1, 2, 3, 4)},
        {"date", QDate(2020, 1, 2)},
        {"datetime", QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC)},
    };
    for (const auto& [name, value] : values) {
        const QString path = folder + QStringLiteral("/value_") + QLatin1String(name) + QStringLiteral(".ini");
        QFile::remove(path);
        {
            QSettings settings(path, QSettings::IniFormat);
            settings.setValue(QStringLiteral("Group/v"), value);
        }
        QFile file(path);
        written = written && file.open(QIODevice::Append) && file.write(dateTimeForm(value)) > 0;
    }

    {
        const QString path = folder + QStringLiteral("/program_groups.ini");
        QFile::remove(path);
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue("GeneralSettings/themeIndex", 2);
        settings.setValue("GeneralSettings/autoConnect", true);
        settings.setValue("GeneralSettings/manualSpeed", "1500.5");
        settings.setValue("GeneralSettings/logLocation", "/data/logs, survey");
        settings.setValue("SavedSonar-1234/range", "12.5");
        settings.setValue("SavedSonar-1234/gamma", 128);
        settings.setValue("SonarControlToolbar/increaseRangeShortcut", "Ctrl+Shift+R");
        settings.setValue("SonarControlToolbar/rangeControlPosition", QPoint(10, 20));
        settings.setValue("AdditionalDisplays/fpsDisplaySize", QSize(120, 80));
        settings.setValue("VideoExportSettings/TimeZone", "Europe/London");
    }

    const QByteArray hugeList = R"(@Variant(\0\0\0\t\x7f\xff\xff\xff))";
    static const char rawBytes[] = "[G]\nbad=@Variant(\0\0\0\t\x7f\xff\xff\xff)\n";
    const std::vector<std::pair<const char*, QByteArray>> edits {
        {"huge_list", "[G]\nfirst=1\nbad=" + hugeList + "\nlast=2\n"},
        {"huge_list_quoted", "[G]\nbad=\"" + hugeList + "\"\n"},
        {"huge_list_in_a_list", "[G]\nbad=1, " + hugeList + "\n"},
        {"at_sign_escaped", "[G]\nbad=\\x40Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)\nalso=\\100Variant(\\0\\0\\0\\t)\n"},
        {"escaped_line_end", "[G]\nbad=@Vari\\\nant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)\nkept=1\n"},
        {"comment_after", "; settings\n[G]\nbad =  " + hugeList + "  ; note\n[Other]\nkept=\"a, b\"\n"},
        {"raw_bytes", QByteArray(rawBytes, sizeof rawBytes - 1)},
        {"two_byte_line_ends", "[G]\r\nbad=" + hugeList + "\r\nkept=1\r\n"},
        {"byte_order_mark", "\xef\xbb\xbf[G]\nbad=" + hugeList + "\nkept=\xc3\xa9\n"},
        {"date_time_form", "[G]\nbad=@DateTime(\\0\\0\\0\\t\\0\\x7f\\xff\\xff\\xff)\n"},
    };
    for (const auto& [name, text] : edits) {
        written = written && writeFile(folder + QStringLiteral("/edit_") + QLatin1String(name) + ".ini", text);
    }
    if (!written) {
        std::fprintf(stderr, "could not write every seed into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
