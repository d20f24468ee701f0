// Reading the screens straight from the X server: the DPI settings as Qt reads them, and, against X servers of this
// test's own, the pixel ratios and factors that an application object would report for the same display.
#include "gui/Helpers/Widgets/X11Screens.h"

#include "gui/tests/ScalingProbeRun.h"

#include <QByteArray>
#include <QProcess>
#include <QtEndian>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <xcb/xcb.h>

using namespace CorvaneNerith::GUI::Helpers::Widgets;
using CorvaneNerith::GUI::Testing::runScalingProbe;

namespace {

// One entry for xsettings() to encode. The integer is written for an Integer and the text for a
// String; a Colour gets fixed filler bytes, so a value that does not match the type is left out of
// the property.
struct Setting
{
    // These numbers are written into the property as the type byte, so they have to stay the codes
    // of the XSETTINGS protocol.
    enum Type : uint8_t
    {
        Integer = 0,
        String = 1,
        Colour = 2,
    };
    Type type;
    QByteArray name;
    int32_t integer = 0;
    QByteArray text = {};
};

// The _XSETTINGS_SETTINGS property of an XSETTINGS manager holding these settings.
QByteArray xsettings(const std::vector<Setting>& settings, bool bigEndian = false)
{
    QByteArray data;
    const auto card8 = [&](uint8_t value) { data.append(static_cast<char>(value)); };
    // Numbers wider than a byte go through a small buffer in the byte order asked for, whatever
    // the order of the machine that runs the test.
    const auto card16 = [&](uint16_t value) {
        uchar bytes[2];
        bigEndian ? qToBigEndian(value, bytes) : qToLittleEndian(value, bytes);
        data.append(reinterpret_cast<const char*>(bytes), 2);
    };
    const auto card32 = [&](uint32_t value) {
        uchar bytes[4];
        bigEndian ? qToBigEndian(value, bytes) : qToLittleEndian(value, bytes);
        data.append(reinterpret_cast<const char*>(bytes), 4);
    };
    // Fills with zeros to the next multiple of four, counted from the start of the data. The
    // header is 12 bytes and a record ends on such a multiple, so this pads the name or text
    // alone: the 7 bytes of "Xft/DPI" get one zero.
    const auto pad = [&] {
        while (data.size() % 4 != 0) {
            card8(0);
        }
    };
    // The first byte tells the reader the order of the numbers after it, so it must agree with the
    // order card16 and card32 write.
    card8(bigEndian ? 1 : 0);
    data.append(3, '\0');
    card32(1); // serial
    card32(static_cast<uint32_t>(settings.size()));
    for (const Setting& setting : settings) {
        card8(setting.type);
        card8(0);
        // The length leaves the padding out: "Xft/Antialias" is stored as 13 although it takes 16
        // bytes, and a reader has to round up to find what follows.
        card16(static_cast<uint16_t>(setting.name.size()));
        data.append(setting.name);
        pad();
        card32(0); // last change
        if (setting.type == Setting::Integer) {
            card32(static_cast<uint32_t>(setting.integer));
        } else if (setting.type == Setting::String) {
            card32(static_cast<uint32_t>(setting.text.size()));
            data.append(setting.text);
            pad();
        } else {
            // A colour is four 16-bit channels, so a reader has to step over eight bytes to reach
            // the next record. A type outside the enum lands here too and gets a value of the same
            // length.
            data.append(8, '\1');
        }
    }
    return data;
}

// The value is in 1024ths of a dot per inch, so 144 dots are passed as 144 * 1024 = 147456.
Setting dpiSetting(int32_t value)
{
    return {Setting::Integer, "Xft/DPI", value};
}

// Which DPI a setting forces, as the tables below expect it: nothing when absent, "unreadable" when the caller
// must not guess.
std::string describe(const ForcedDpi& forced)
{
    // Tested before presence, so that settings that cannot be read do not pass for settings
    // without a DPI. A DPI of zero that is present gives "0", which the tables keep apart from
    // "none".
    if (!forced.readable) {
        return "unreadable";
    }
    return forced.present ? std::to_string(forced.dpi) : "none";
}

// The values Qt's X11 platform takes from the resources, seen with Qt 5.15 under Xvfb.
TEST(X11Screens, ResourcesForceTheLastDpiLineThatReadsAsANumber)
{
    // The value has to follow a tab at the start of a line: a space after the colon or an indented
    // name counts as no setting. A later line that is no number leaves the earlier one in force,
    // hence 150 before "large". 1e300 is a number, but far outside the range of an int.
    const struct
    {
        const char* resources;
        const char* expected;
    } cases[] = {
        {"", "none"},
        {"Xft.dpi:\t120\n", "120"},
        {"Xft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", "144"},
        {"Xft.dpi:\t120.7\n", "121"},
        {"Xft.dpi:\t120.5\n", "121"},
        {"Xft.dpi:\t120.4\n", "120"},
        {"Xft.dpi:\t1e2\n", "100"},
        {"Xft.dpi:\t 170\t\n", "170"},
        {"Xft.dpi:\t-5\n", "-5"},
        {"Xft.dpi:\t150\nXft.dpi:\t160\n", "160"},
        {"Xft.dpi:\t150\nXft.dpi:\tlarge\n", "150"},
        {"Xft.dpi:\t12abc\n", "none"},
        {"Xft.dpi:\t0x90\n", "none"},
        {"Xft.dpi: 140\n", "none"},
        {"  Xft.dpi:\t130\n", "none"},
        {"Xft.dpi:\t1e300\n", "unreadable"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(describe(xftDpiFromResources(c.resources)), c.expected) << c.resources;
    }
}

TEST(X11Screens, XSettingsForceTheirDpiInWholeDotsOrLeaveTheDecisionToTheCaller)
{
    // The DPI is cut towards zero: 99327 / 1024 is just under 97 and gives 96, and 1536 / 1024 =
    // 1.5 gives 1. The truncated case keeps the 12-byte header, 4 bytes of the record and "Xft/",
    // so it ends inside the name.
    const struct
    {
        const char* name;
        QByteArray settings;
        const char* expected;
    } cases[] = {
        {"144 dots", xsettings({dpiSetting(144 * 1024)}), "144"},
        {"fractions are dropped", xsettings({dpiSetting(99327)}), "96"},
        {"just one dot", xsettings({dpiSetting(1536)}), "1"},
        {"less than a dot forces nothing but is there", xsettings({dpiSetting(100)}), "0"},
        {"negative", xsettings({dpiSetting(-2048)}), "-2"},
        {"other settings first",
            xsettings({{Setting::String, "Net/ThemeName", 0, "Adwaita"}, {Setting::Colour, "Gtk/Color"},
                {Setting::Integer, "Xft/Antialias", 1}, dpiSetting(120 * 1024)}),
            "120"},
        {"no DPI among them", xsettings({{Setting::Integer, "Xft/Antialias", 1}}), "none"},
        {"none at all", xsettings({}), "none"},
        {"most significant byte first", xsettings({dpiSetting(144 * 1024)}, true), "144"},
        {"truncated", xsettings({dpiSetting(144 * 1024)}).left(20), "unreadable"},
        {"too short for a header", QByteArray("\0\0\0", 3), "unreadable"},
        {"unknown byte order", QByteArray(1, '\7') + xsettings({}).mid(1), "unreadable"},
        {"unknown type", xsettings({{static_cast<Setting::Type>(7), "Odd"}}), "unreadable"},
        {"DPI as text", xsettings({{Setting::String, "Xft/DPI", 0, "144"}}), "unreadable"},
        {"DPI twice", xsettings({dpiSetting(96 * 1024), dpiSetting(144 * 1024)}), "unreadable"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(describe(xsettingsDpi(c.settings)), c.expected) << c.name;
    }
}

// A forced DPI is divided by 96: 120 / 96 = 1.25. A DPI of zero or less falls back to the width:
// 1920 pixels on 488 mm are 1920 * 25.4 / 488 = 99.93 dots per inch, or 1.0410. With no width in
// millimetres either there is no ratio, while a forced 96 needs no width.
TEST(X11Screens, PixelRatioComesFromTheForcedDpiElseFromTheScreensWidth)
{
    EXPECT_DOUBLE_EQ(*x11DevicePixelRatio(120, 1920, 488), 1.25);
    EXPECT_EQ(QString::number(*x11DevicePixelRatio(0, 1920, 488), 'f', 4), "1.0410");
    EXPECT_EQ(QString::number(*x11DevicePixelRatio(-2, 1920, 488), 'f', 4), "1.0410");
    EXPECT_FALSE(x11DevicePixelRatio(0, 1920, 0));
    EXPECT_DOUBLE_EQ(*x11DevicePixelRatio(96, 1920, 0), 1.0);
}

// An Xvfb of this test's own, on a display number it picks itself, and a client connection to it through which the
// test sets the resources and plays an XSETTINGS manager.
class PrivateXServer
{
public:
    // Leaves display empty when the server does not start or cannot be reached, and isRunning()
    // reports that. Check it before the setters, which use the connection and root unchecked.
    explicit PrivateXServer(const QStringList& screenArguments)
    {
        // With -displayfd 1 the server picks a free display number and writes it to its standard
        // output, so tests running side by side do not clash.
        server.start("Xvfb", QStringList {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0"} + screenArguments);
        QByteArray number;
        // The number may arrive in pieces, and only the line feed shows that it is whole. The wait
        // gives up after 15 seconds without output or when the process ends.
        while (!number.contains('\n') && server.waitForReadyRead(15000)) {
            number += server.readAllStandardOutput();
        }
        if (!number.contains('\n')) {
            return;
        }
        display = ":" + QString::fromLatin1(number.trimmed());
        connection = xcb_connect(display.toLatin1().constData(), nullptr);
        // xcb_connect returns a connection object even on failure, so the error has to be asked
        // for; the destructor still disconnects that object.
        if (xcb_connection_has_error(connection) != 0) {
            display.clear();
            return;
        }
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    }

    ~PrivateXServer()
    {
        if (connection != nullptr) {
            xcb_disconnect(connection);
        }
        // Asks the server to end and waits up to five seconds, so that it is normally gone before
        // the next case starts its own.
        server.terminate();
        server.waitForFinished(5000);
    }

    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    bool isRunning() const { return !display.isEmpty(); }
    const QString& getDisplay() const { return display; }

    void setResources(const QByteArray& resources)
    {
        // Deleting the property gives a display without resources, which is not the same as one
        // whose resources are an empty string.
        if (resources.isEmpty()) {
            xcb_delete_property(connection, root, XCB_ATOM_RESOURCE_MANAGER);
        } else {
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 8,
                static_cast<uint32_t>(resources.size()), resources.constData());
        }
        // Waits for a round trip, since requests are buffered on the client's side and a reader on
        // another connection could still see the old property.
        xcb_aux_sync();
    }

    // Becomes the screen's XSETTINGS manager with these settings; an empty text gives the role up.
    void setXSettings(const QByteArray& settings)
    {
        // The manager of screen 0 is whoever owns this selection; a reader asks for the owner and
        // then reads the property from the owner's window.
        const xcb_atom_t selection = atom("_XSETTINGS_S0");
        if (settings.isEmpty()) {
            xcb_set_selection_owner(connection, XCB_WINDOW_NONE, selection, XCB_CURRENT_TIME);
            xcb_aux_sync();
            return;
        }
        // A window is needed only to own the selection and carry the property, so it is never
        // mapped. It is made once and kept for later calls.
        if (manager == XCB_WINDOW_NONE) {
            manager = xcb_generate_id(connection);
            xcb_create_window(connection, 0, manager, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                XCB_COPY_FROM_PARENT, 0, nullptr);
        }
        const xcb_atom_t property = atom("_XSETTINGS_SETTINGS");
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, manager, property, property, 8,
            static_cast<uint32_t>(settings.size()), settings.constData());
        // Ownership is taken after the property is written, so a reader that finds the owner also
        // finds its settings.
        xcb_set_selection_owner(connection, manager, selection, XCB_CURRENT_TIME);
        xcb_aux_sync();
    }

private:
    xcb_atom_t atom(const char* name)
    {
        // The zero asks the server to create the name if it does not exist yet, as on a fresh
        // server where no manager has run.
        auto* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }

    // Every request sent is handled by the server before the probe looks.
    void xcb_aux_sync() { std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr)); }

    QProcess server;
    QString display;
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_window_t manager = XCB_WINDOW_NONE;
};

// The probe on the private display, through Qt's X11 platform unless the given variables say otherwise.
QMap<QString, QString> probeOn(
    const PrivateXServer& server, const QString& mode, const std::vector<std::pair<QString, QString>>& variables = {})
{
    // The caller's variables are appended behind these defaults, so a case that names its own
    // QT_QPA_PLATFORM relies on the later entry winning.
    std::vector<std::pair<QString, QString>> environment {
        {"DISPLAY", server.getDisplay()}, {"QT_QPA_PLATFORM", QString()}, {"XAUTHORITY", QString()}};
    environment.insert(environment.end(), variables.begin(), variables.end());
    return runScalingProbe({mode}, environment);
}

// For each state of the display's DPI settings, the screens read from the server have the pixel ratios that an
// application object reports, and initialisation hands Qt those very factors.
TEST(X11ScreensOnAServer, PixelRatiosAreThoseQtReports)
{
    // The expected factor is the DPI over 96: 130.7 is rounded to 131 and gives 1.3646. A setting
    // of 100 / 1024 comes to zero dots, so the screen's size decides although the resources say
    // 120. A null pointer means that the two readings are compared with each other alone.
    const struct
    {
        const char* name;
        QStringList screen;
        QByteArray resources;
        QByteArray settings;
        const char* expected;
    } cases[] = {
        {"the screen's own size", {"1920x1080x24"}, {}, {}, "1.0410"},
        {"a screen of 150 dots per inch", {"1600x1200x24", "-dpi", "150"}, {}, {}, nullptr},
        {"resources", {"1920x1080x24"}, "Xft.dpi:\t120\n", {}, "1.2500"},
        {"resources rounded", {"1920x1080x24"}, "Xft.antialias:\t1\nXft.dpi:\t130.7\n", {}, "1.3646"},
        {"XSETTINGS over the resources", {"1920x1080x24"}, "Xft.dpi:\t120\n", xsettings({dpiSetting(144 * 1024)}),
            "1.5000"},
        {"XSETTINGS that force nothing still replace the resources", {"1920x1080x24"}, "Xft.dpi:\t120\n",
            xsettings({dpiSetting(100)}), "1.0410"},
        {"XSETTINGS without a DPI", {"1920x1080x24"}, "Xft.dpi:\t120\n",
            xsettings({{Setting::Integer, "Xft/Antialias", 1}}), "1.2500"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A server for each case, so no property or selection owner is left over from the case
        // before.
        PrivateXServer server(c.screen);
        ASSERT_TRUE(server.isRunning()) << "Xvfb did not start";
        server.setResources(c.resources);
        server.setXSettings(c.settings);

        // What an application object reports is the yardstick for the two probes below; an empty
        // value would let them agree on nothing, so it ends the test.
        const QString qt = probeOn(server, "screens").value("screenFactors");
        ASSERT_FALSE(qt.isEmpty());
        if (c.expected != nullptr) {
            EXPECT_EQ(qt, c.expected) << "Qt itself has changed its reading";
        }
        const auto x11 = probeOn(server, "x11");
        EXPECT_EQ(x11.value("x11Factors"), qt);
        EXPECT_EQ(x11.value("x11Touch"), "0");
        EXPECT_EQ(probeOn(server, "initialise").value("factors"), qt);
    }
}

// Where Qt's own reading could differ, nothing is read from the server, and initialisation still hands Qt the
// factors of an application object.
TEST(X11ScreensOnAServer, SettingsThatChangeQtsScreensLeaveThemToAnApplicationObject)
{
    PrivateXServer server({"1920x1080x24"});
    ASSERT_TRUE(server.isRunning()) << "Xvfb did not start";
    // One server serves these cases, as they differ in the environment alone. Without forced
    // settings its ratio is 1.0410, so a scale factor of 1.5 gives 1.5615, while a font DPI of 192
    // gives 192 / 96 = 2.
    const struct
    {
        const char* name;
        std::vector<std::pair<QString, QString>> variables;
        const char* factors;
    } cases[] = {
        {"a forced font DPI", {{"QT_FONT_DPI", "192"}}, "2.0000"},
        {"a scale factor", {{"QT_SCALE_FACTOR", "1.5"}}, "1.5615"},
        {"another platform", {{"QT_QPA_PLATFORM", "offscreen"}}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The marker shows that the direct reading declined, rather than returning factors that
        // leave the variables out.
        EXPECT_EQ(probeOn(server, "x11", c.variables).value("x11Factors"), "<none>");
        const QString qt = probeOn(server, "screens", c.variables).value("screenFactors");
        if (c.factors != nullptr) {
            EXPECT_EQ(qt, c.factors);
        }
        EXPECT_EQ(probeOn(server, "initialise", c.variables).value("factors"), qt);
    }
}

} // namespace
