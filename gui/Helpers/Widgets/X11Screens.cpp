/*
 * Works out, from a handful of X server requests, how many screens there are, the one pixel ratio
 * they share and whether a touch screen is attached. The environment is checked first, then the
 * forced DPI is taken from the X resources and the XSETTINGS data, and after that outputs and
 * input devices are queried. The two settings parsers and the ratio formula work on plain values
 * and need no connection. Throughout, an empty optional or a false readable flag means "no answer"
 * and ends the whole reading without a result, whereas 0, 1 or false are real answers.
 */
#include "gui/Helpers/Widgets/X11Screens.h"

#include "gui/Helpers/Widgets/XcbConnection.h"

#include <QList>
#include <QtEndian>
#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <xcb/randr.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

namespace CorvaneNerith::GUI::Helpers::Widgets {

namespace {

// Qt's base of logical DPI on X11: a screen at this DPI has the pixel ratio 1.
constexpr double baseDpi = 96.0;
constexpr double millimetresPerInch = 25.4;
// Beyond this a DPI is nonsense that Qt would turn into an undefined number.
constexpr double largestDpi = 1.0e6;

// With any of these set, Qt's screens or their pixel ratios differ from what the X server says.
const char* const screenVariables[] = {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR",
    "QT_ENABLE_HIGHDPI_SCALING", "QT_SCALE_FACTOR_ROUNDING_POLICY", "QT_USE_PHYSICAL_DPI", "QT_DPI_ADJUSTMENT_POLICY",
    "QT_FONT_DPI", "QT_DEVICE_PIXEL_RATIO", "QT_XCB_NO_XRANDR", "QT_XCB_NO_XI2"};

// The whole value of a property of 8-bit format and the given type, read in the steps Qt reads it; empty when the
// window lacks it. Nothing when the server does not answer.
std::optional<QByteArray> readProperty(
    xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    QByteArray value;
    uint32_t offset = 0;
    while (true) {
        // The server counts offsets and lengths in 4-byte units, so one step asks for up to 32768
        // bytes, while offset is kept in bytes. A partial step is a multiple of 4 bytes long,
        // which keeps offset / 4 exact.
        const auto reply = ownReply(xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, property, type, offset / 4, 8192), nullptr));
        if (!reply) {
            return std::nullopt;
        }
        // A property the window lacks comes back with type none and format 0, so it ends here with
        // the value still empty.
        if (reply->type != type || reply->format != 8) {
            return value;
        }
        const int length = xcb_get_property_value_length(reply.get());
        value.append(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
        offset += static_cast<uint32_t>(length);
        // A step that brings no bytes would leave offset unchanged and repeat the same request for
        // ever, hence the second condition.
        if (reply->bytes_after == 0 || length == 0) {
            return value;
        }
    }
}

// The forced DPI of the X screen: the XSETTINGS manager's when it names one, else the X resources'.
std::optional<int> readForcedDpi(xcb_connection_t* connection, const xcb_screen_t& screen, int screenNumber)
{
    const auto resources = readProperty(connection, screen.root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING);
    if (!resources) {
        return std::nullopt;
    }
    ForcedDpi forced = xftDpiFromResources(*resources);

    // The selection name carries the X screen's number: _XSETTINGS_S0 for screen 0. Having no
    // owner means no settings manager is running, and the X resources' value stands.
    const xcb_atom_t selection = existingAtom(connection, "_XSETTINGS_S" + QByteArray::number(screenNumber));
    if (selection != XCB_ATOM_NONE) {
        const auto owner = ownReply(
            xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr));
        if (!owner) {
            return std::nullopt;
        }
        if (owner->owner != XCB_WINDOW_NONE) {
            const xcb_atom_t settingsAtom = existingAtom(connection, "_XSETTINGS_SETTINGS");
            if (settingsAtom == XCB_ATOM_NONE) {
                return std::nullopt;
            }
            const auto settings = readProperty(connection, owner->owner, settingsAtom, settingsAtom);
            if (!settings) {
                return std::nullopt;
            }
            const ForcedDpi fromSettings = xsettingsDpi(*settings);
            if (!fromSettings.readable) {
                return std::nullopt;
            }
            // The whole struct is replaced, readable included: resources with an unusable DPI no
            // longer matter once the manager names one. That is why forced.readable is tested only
            // after this block.
            if (fromSettings.present) {
                forced = fromSettings;
            }
        }
    }
    if (!forced.readable) {
        return std::nullopt;
    }
    // 0 stands for "nothing forced" and sends x11DevicePixelRatio to the physical size; an empty
    // result would abandon the reading instead.
    return forced.present ? forced.dpi : 0;
}

// For extensions that have an xcb library object. The reply is cached and owned by the connection,
// so it must not be freed, unlike the one in the overload below.
bool hasExtension(xcb_connection_t* connection, xcb_extension_t* extension)
{
    const xcb_query_extension_reply_t* data = xcb_get_extension_data(connection, extension);
    return data != nullptr && data->present != 0;
}

bool hasExtension(xcb_connection_t* connection, const char* name)
{
    const auto reply = ownReply(xcb_query_extension_reply(
        connection, xcb_query_extension(connection, static_cast<uint16_t>(qstrlen(name)), name), nullptr));
    return reply && reply->present != 0;
}

// As many screens as Qt makes: one per connected output with a CRTC, the legacy whole-screen one when there is
// none. Nothing where Qt would go by Xinerama instead.
std::optional<int> countScreens(xcb_connection_t* connection, xcb_window_t root)
{
    bool randr12 = false;
    if (hasExtension(connection, &xcb_randr_id)) {
        const auto version = ownReply(xcb_randr_query_version_reply(connection,
            xcb_randr_query_version(connection, XCB_RANDR_MAJOR_VERSION, XCB_RANDR_MINOR_VERSION), nullptr));
        // The per-output requests used below exist from RandR 1.2 on; a missing version reply
        // counts as too old.
        randr12 = version && version->major_version == 1 && version->minor_version >= 2;
    }
    if (!randr12) {
        if (hasExtension(connection, "XINERAMA")) {
            return std::nullopt;
        }
        return 1;
    }

    const auto current = ownReply(xcb_randr_get_screen_resources_current_reply(
        connection, xcb_randr_get_screen_resources_current(connection, root), nullptr));
    if (!current) {
        return 1;
    }
    // Output information is asked for against this configuration time, so it has to come from the
    // same reply as the output list.
    xcb_timestamp_t timestamp = current->config_timestamp;
    int outputCount = xcb_randr_get_screen_resources_current_outputs_length(current.get());
    // Points into the reply's own memory. Both current and full are therefore declared at function
    // level, to outlive the loop that reads outputs.
    const xcb_randr_output_t* outputs = xcb_randr_get_screen_resources_current_outputs(current.get());
    XcbReply<xcb_randr_get_screen_resources_reply_t> full(nullptr, &std::free);
    if (outputCount == 0) {
        // Qt asks again the slow way when the current configuration lists nothing.
        full = ownReply(xcb_randr_get_screen_resources_reply(
            connection, xcb_randr_get_screen_resources(connection, root), nullptr));
        if (!full) {
            return 1;
        }
        timestamp = full->config_timestamp;
        outputCount = xcb_randr_get_screen_resources_outputs_length(full.get());
        outputs = xcb_randr_get_screen_resources_outputs(full.get());
    }
    if (outputCount == 0) {
        return 1;
    }
    // Only the arrival of the reply matters. Which output is primary affects the order of screens,
    // and readX11Screens gives them all the same ratio.
    const auto primary = ownReply(
        xcb_randr_get_output_primary_reply(connection, xcb_randr_get_output_primary(connection, root), nullptr));
    if (!primary) {
        return 1;
    }
    int screens = 0;
    for (int i = 0; i < outputCount; ++i) {
        const auto output = ownReply(xcb_randr_get_output_info_reply(
            connection, xcb_randr_get_output_info(connection, outputs[i], timestamp), nullptr));
        // An output that is plugged in but switched off has no CRTC and makes no screen. With
        // three outputs, one of them off and one unplugged, the count is 1.
        if (output && output->connection == XCB_RANDR_CONNECTION_CONNECTED && output->crtc != XCB_NONE) {
            ++screens;
        }
    }
    return std::max(screens, 1);
}

// Whether an input device offers a direct touch surface (XInput 2.2 or later, as Qt needs for touch); nothing when
// the server does not answer.
std::optional<bool> findTouchScreen(xcb_connection_t* connection)
{
    if (!hasExtension(connection, &xcb_input_id)) {
        return false;
    }
    const auto version
        = ownReply(xcb_input_xi_query_version_reply(connection, xcb_input_xi_query_version(connection, 2, 2), nullptr));
    if (!version || version->major_version < 2 || (version->major_version == 2 && version->minor_version < 2)) {
        return false;
    }
    const auto devices = ownReply(xcb_input_xi_query_device_reply(
        connection, xcb_input_xi_query_device(connection, XCB_INPUT_DEVICE_ALL), nullptr));
    if (!devices) {
        return std::nullopt;
    }
    for (auto info = xcb_input_xi_query_device_infos_iterator(devices.get()); info.rem > 0;
         xcb_input_xi_device_info_next(&info)) {
        for (auto deviceClass = xcb_input_xi_device_info_classes_iterator(info.data); deviceClass.rem > 0;
             xcb_input_device_class_next(&deviceClass)) {
            // Each class record starts with the same header, so its type must be checked before
            // the cast. Touchpads report dependent touch rather than direct and are passed over.
            if (deviceClass.data->type == XCB_INPUT_DEVICE_CLASS_TYPE_TOUCH
                && reinterpret_cast<const xcb_input_touch_class_t*>(deviceClass.data)->mode
                    == XCB_INPUT_TOUCH_MODE_DIRECT) {
                return true;
            }
        }
    }
    return false;
}

// Reads XSETTINGS fields in the data's own byte order.
class XSettingsReader
{
public:
    // Keeps a reference, so the data must outlive the reader. A first byte of 1 means most
    // significant byte first.
    explicit XSettingsReader(const QByteArray& data)
        : data(data)
        , bigEndian(!data.isEmpty() && data.at(0) == 1)
    {
    }

    // The reading methods do not check bounds themselves, so has must come before them.
    // Subtracting from the size, rather than adding to position, keeps a large count from
    // overflowing.
    bool has(int bytes) const { return bytes >= 0 && position <= data.size() - bytes; }
    void skip(int bytes) { position += bytes; }
    uint8_t card8() { return static_cast<uint8_t>(data.at(position++)); }
    uint16_t card16() { return read<uint16_t>(); }
    uint32_t card32() { return read<uint32_t>(); }
    QByteArray bytes(int count)
    {
        const QByteArray result = data.mid(position, count);
        position += count;
        return result;
    }
    // Rounds up to a multiple of 4: 7 gives 8, 8 stays 8 and 0 stays 0.
    static int padded(int length) { return (length + 3) & ~3; }

private:
    template <typename Value> Value read()
    {
        const auto* bytes = reinterpret_cast<const uchar*>(data.constData() + position);
        position += static_cast<int>(sizeof(Value));
        return bigEndian ? qFromBigEndian<Value>(bytes) : qFromLittleEndian<Value>(bytes);
    }

    const QByteArray& data;
    const bool bigEndian;
    int position = 0;
};

} // namespace

bool qtLeavesScreensToX11()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // Only the exact name passes; a list of platforms or a name with options appended gives false.
    if (!platform.isEmpty() && platform != "xcb") {
        return false;
    }
    for (const char* variable : screenVariables) {
        // A variable set to an empty value counts too.
        if (qEnvironmentVariableIsSet(variable)) {
            return false;
        }
    }
    return !qEnvironmentVariableIsEmpty("DISPLAY");
}

ForcedDpi xftDpiFromResources(const QByteArray& resources)
{
    static const QByteArray key("Xft.dpi:\t");
    ForcedDpi forced;
    for (const QByteArray& line : resources.split('\n')) {
        if (!line.startsWith(key)) {
            continue;
        }
        bool isNumber = false;
        const double value = line.mid(key.size()).trimmed().toDouble(&isNumber);
        if (!isNumber) {
            continue;
        }
        if (!(std::abs(value) < largestDpi)) {
            forced.readable = false;
            continue;
        }
        forced.present = true;
        forced.dpi = qRound(value);
    }
    return forced;
}

ForcedDpi xsettingsDpi(const QByteArray& settings)
{
    enum Type : uint8_t
    {
        Integer = 0,
        String = 1,
        Colour = 2,
    };
    ForcedDpi forced;
    // Stays false until every entry has been parsed, so each early return reports unreadable data.
    // Such a return may leave present set, so callers must look at readable first.
    forced.readable = false;
    XSettingsReader reader(settings);
    if (!reader.has(12)) {
        return forced;
    }
    const uint8_t byteOrder = reader.card8();
    if (byteOrder > 1) {
        return forced;
    }
    // Skips three unused bytes and the 4-byte serial number.
    reader.skip(3 + 4);
    const uint32_t count = reader.card32();
    // The count comes from the data itself; one that is too large ends at the first length check
    // that fails.
    for (uint32_t i = 0; i < count; ++i) {
        if (!reader.has(4)) {
            return forced;
        }
        const uint8_t type = reader.card8();
        reader.skip(1);
        const int nameLength = reader.card16();
        if (!reader.has(XSettingsReader::padded(nameLength) + 4)) {
            return forced;
        }
        const QByteArray name = reader.bytes(nameLength);
        // Skips the name's padding and the 4-byte serial of its last change: for the 7 characters
        // of "Xft/DPI" that is 1 + 4 bytes.
        reader.skip(XSettingsReader::padded(nameLength) - nameLength + 4);
        const bool isDpi = name == "Xft/DPI";
        if (isDpi && (type != Integer || forced.present)) {
            // Another type, or a second entry: Qt's reading of it is not ours to guess.
            return forced;
        }
        if (type == Integer) {
            if (!reader.has(4)) {
                return forced;
            }
            const auto value = static_cast<int32_t>(reader.card32());
            if (isDpi) {
                forced.present = true;
                // 147456 gives 144, and 98303 gives 95.
                forced.dpi = value / 1024;
            }
        } else if (type == String) {
            if (!reader.has(4)) {
                return forced;
            }
            const uint32_t length = reader.card32();
            // The unsigned comparison comes first because a length above the int range would turn
            // negative in the cast.
            if (length > static_cast<uint32_t>(settings.size()) || !reader.has(XSettingsReader::padded(int(length)))) {
                return forced;
            }
            reader.skip(XSettingsReader::padded(static_cast<int>(length)));
        } else if (type == Colour) {
            if (!reader.has(8)) {
                return forced;
            }
            reader.skip(8);
        } else {
            // The size of an unknown type's value is unknown, so the next entry cannot be found.
            return forced;
        }
    }
    forced.readable = true;
    return forced;
}

std::optional<double> x11DevicePixelRatio(int forcedDpi, int widthPixels, int widthMillimetres)
{
    // Tested before the sizes, so a forced DPI works even when the server reports no width in
    // millimetres: 144 gives 1.5.
    if (forcedDpi > 0) {
        return forcedDpi / baseDpi;
    }
    if (widthMillimetres <= 0 || widthPixels <= 0) {
        return std::nullopt;
    }
    // Starts with a double, so nothing is divided as integers: 3840 pixels over 600 mm are 162.56
    // DPI, a ratio of about 1.69.
    return millimetresPerInch * widthPixels / widthMillimetres / baseDpi;
}

std::optional<X11Screens> readX11Screens()
{
    if (!qtLeavesScreensToX11()) {
        return std::nullopt;
    }
    const XcbConnection connection;
    if (connection.failed()) {
        return std::nullopt;
    }
    xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
    // Several X screens make several virtual desktops, each with its own settings.
    if (roots.rem != 1) {
        return std::nullopt;
    }
    const xcb_screen_t& screen = *roots.data;
    const std::optional<int> forcedDpi = readForcedDpi(connection.get(), screen, 0);
    if (!forcedDpi) {
        return std::nullopt;
    }
    const std::optional<double> ratio
        = x11DevicePixelRatio(*forcedDpi, screen.width_in_pixels, screen.width_in_millimeters);
    const std::optional<int> screens = countScreens(connection.get(), screen.root);
    const std::optional<bool> touch = findTouchScreen(connection.get());
    // The connection is checked again after the last request, because countScreens and
    // findTouchScreen read some missing replies as one screen or no touch, which a broken
    // connection would also produce.
    if (!ratio || !screens || !touch || connection.failed()) {
        return std::nullopt;
    }
    X11Screens result;
    result.devicePixelRatios.assign(static_cast<std::size_t>(*screens), *ratio);
    result.touchScreenPresent = *touch;
    return result;
}

} // namespace CorvaneNerith::GUI::Helpers::Widgets
