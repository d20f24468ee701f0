// Every signal of the controller can be emitted on a thread of the sonar library or the player and reaches the GUI
// thread queued, with its arguments intact. A signal whose argument type is not registered under the spelling of its
// declaration fails here (the fixture fails on "Cannot queue arguments").
#include "app/Controller/MainController.h"
#include "app/testing/AppTestSupport.h"
#include "gui/testing/EventLoopWait.h"

#include <QMetaMethod>
#include <QSignalSpy>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <thread>
#include <vector>

using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith;

namespace {

using Arguments = QList<QVariant>;

// Pairs the emission of one signal with the check of what arrived. The two halves run on different
// threads: emitOn on the emitting thread, matches on the test's thread once the queued call has
// been delivered.
struct SignalCase
{
    // Must emit synchronously on the calling thread; an emission deferred to the controller's own
    // thread would no longer test queued delivery.
    std::function<void(MainController&)> emitOn;
    // Gets one recorded emission, its arguments in the order of the signal's declaration.
    std::function<bool(const Arguments&)> matches;
};

// Gives the same content at each call, so a matcher can build a second image and compare it with
// the one that travelled.
Talvex::TalvexImage makeImage()
{
    const std::vector<std::int16_t> bearings {-4500, 0, 4500};
    std::vector<std::uint8_t> samples(3 * 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Gives 1, 11, 21, 31, 41, 51: all different and none zero, so a cleared or reordered
        // buffer compares unequal.
        samples[i] = static_cast<std::uint8_t>(10 * i + 1);
    }
    return Talvex::TalvexImage(3, 2, 12.5, 60.0, 750000.0, bearings, samples);
}

// The index must lie inside the list. QVariant::value returns a default-constructed Value when the
// stored type cannot be converted, so a wrong type shows up as a failed comparison, not as a
// crash.
template <typename Value> Value at(const Arguments& arguments, int index)
{
    return arguments.at(index).value<Value>();
}

// One emission per signal, with values that a lost or mixed-up argument would not reproduce.
std::map<QByteArray, SignalCase> allSignals()
{
    using C = MainController;
    // Keyed by the bare signal name without parameters, the same key the test reads from the
    // meta-object. Overloads of one signal would share an entry.
    std::map<QByteArray, SignalCase> cases;
    const auto none = [](const Arguments& a) { return a.isEmpty(); };
    for (const char* name :
        {"connectedToSonar", "sonarOffline", "sonarReconnected", "sonarReconnectFailed", "transmitCircuitFailure",
            "disconnectedFromSonar", "connectionFailed", "loggingStarted", "loggingStopped", "logFileClosed"}) {
        // DirectConnection makes the call run on the emitting thread. The default connection type
        // would see that the controller lives on another thread and post the call there, so the
        // signal would be emitted on the GUI thread after all. The captured pointer stays valid
        // because it points to a string literal.
        cases[name] = {[name](C& c) { QMetaObject::invokeMethod(&c, name, Qt::DirectConnection); }, none};
    }
    // 4000000000 is above 2147483647, the largest signed 32-bit value, so a signed conversion on
    // the way would show. The three strings differ, so swapped ones do too.
    cases["sonarDetails"] = {[](C& c) { Q_EMIT c.sonarDetails(4000000000u, "R52w", "10.1.2.3", "255.255.0.0"); },
        [](const Arguments& a) {
            return at<uint32_t>(a, 0) == 4000000000u && at<std::string>(a, 1) == "R52w"
                && at<std::string>(a, 2) == "10.1.2.3" && at<std::string>(a, 3) == "255.255.0.0";
        }};
    cases["sonarSpec"] = {[](C& c) {
                              Talvex::ModelSpec spec {"RX76w", true, 1200, 1.0f, 30.0f, 3000, 0.3f, 5.0f};
                              Q_EMIT c.sonarSpec(spec);
                          },
        [](const Arguments& a) {
            // Four of the eight values are compared, taken from the start, the middle and the end
            // of the structure.
            const auto spec = at<Talvex::ModelSpec>(a, 0);
            return spec.name == "RX76w" && spec.dualFrequency && spec.secondaryFrequency == 3000
                && spec.secondaryMaxRange == 5.0f;
        }};
    cases["newFirmwareVersion"] = {[](C& c) { Q_EMIT c.newFirmwareVersion("1234-rc"); },
        [](const Arguments& a) { return at<std::string>(a, 0) == "1234-rc"; }};
    cases["newTemperatureStatus"] = {[](C& c) { Q_EMIT c.newTemperatureStatus(Talvex::TemperatureStatus::Good); },
        [](const Arguments& a) { return at<Talvex::TemperatureStatus>(a, 0) == Talvex::TemperatureStatus::Good; }};
    // 313.25 has an exact binary form, so comparing with == is reliable; the other fractional
    // values compared in these cases are exact as well, or are compared with the same literal in
    // the same type.
    cases["newInternalTemperature"] = {[](C& c) { Q_EMIT c.newInternalTemperature(313.25); },
        [](const Arguments& a) { return at<double>(a, 0) == 313.25; }};
    // The two flags are opposite, so exchanging them is noticed.
    cases["newSonarCapabilities"] = {[](C& c) {
                                         Q_EMIT c.newSonarCapabilities({false, true});
                                     },
        [](const Arguments& a) {
            const auto capabilities = at<Talvex::SonarCapabilities>(a, 0);
            return !capabilities.pressureSensorEquipped && capabilities.ahrsEquipped;
        }};
    cases["newTransmitCircuitFailure"]
        = {[](C& c) { Q_EMIT c.newTransmitCircuitFailure(false); }, [](const Arguments& a) { return !at<bool>(a, 0); }};
    cases["newSsblPauseReason"] = {[](C& c) { Q_EMIT c.newSsblPauseReason(true, Talvex::SsblPauseReason(3)); },
        [](const Arguments& a) {
            return at<bool>(a, 0) && at<Talvex::SsblPauseReason>(a, 1) == Talvex::SsblPauseReason(3);
        }};
    cases["newEnvironmentalConditions"] = {[](C& c) {
                                               Q_EMIT c.newEnvironmentalConditions({101325.0, 288.5, 35.0});
                                           },
        [](const Arguments& a) {
            const auto conditions = at<Talvex::EnvironmentalConditions>(a, 0);
            return conditions.pressure == 101325.0 && conditions.temperature == 288.5 && conditions.salinity == 35.0;
        }};
    // The fields not set here keep their defaults and are not compared; a new check in the matcher
    // needs a value set here first.
    cases["initialSonarParameters"] = {[](C& c) {
                                           T::TalvexSonar::OperationParameters parameters;
                                           parameters.range = 17.5;
                                           parameters.frequency = Talvex::Frequency::Secondary;
                                           parameters.gamma = 7;
                                           parameters.salinity = 35.0;
                                           Q_EMIT c.initialSonarParameters(parameters);
                                       },
        [](const Arguments& a) {
            const auto parameters = at<T::TalvexSonar::OperationParameters>(a, 0);
            return parameters.range == 17.5 && parameters.frequency == Talvex::Frequency::Secondary
                && parameters.gamma == 7 && parameters.salinity == 35.0;
        }};
    cases["logFileOpened"] = {[](C& c) { Q_EMIT c.logFileOpened("/surveys/harbour ünd.talvex"); },
        [](const Arguments& a) { return at<std::string>(a, 0) == "/surveys/harbour ünd.talvex"; }};
    cases["logEntriesCounted"] = {
        [](C& c) { Q_EMIT c.logEntriesCounted(1234567); }, [](const Arguments& a) { return at<int>(a, 0) == 1234567; }};
    // A negative value shows that the sign survives the queue.
    cases["logPlayTimeRetrieved"]
        = {[](C& c) { Q_EMIT c.logPlayTimeRetrieved(-5); }, [](const Arguments& a) { return at<int>(a, 0) == -5; }};
    cases["logTimeZoneRetrieved"] = {[](C& c) { Q_EMIT c.logTimeZoneRetrieved("Pacific/Auckland"); },
        [](const Arguments& a) { return at<std::string>(a, 0) == "Pacific/Auckland"; }};
    // 1700000000123 needs more than 32 bits, so a truncated argument would not match.
    cases["currentLogTime"] = {[](C& c) { Q_EMIT c.currentLogTime(1700000000123); },
        [](const Arguments& a) { return at<int64_t>(a, 0) == 1700000000123; }};
    cases["framePlayed"] = {[](C& c) { Q_EMIT c.framePlayed(41, 99); },
        [](const Arguments& a) { return at<int32_t>(a, 0) == 41 && at<int32_t>(a, 1) == 99; }};
    cases["newBookmarkList"] = {[](C& c) {
                                    Logging::Playback::PlayerBookmark bookmark(12, "Wreck", "port side");
                                    // The constructor takes the entry id, title and comment; the
                                    // frame index is set separately and differs from the id (11
                                    // against 12), so the two cannot be confused.
                                    bookmark.frameIndex = 11;
                                    Q_EMIT c.newBookmarkList({bookmark, {}});
                                },
        [](const Arguments& a) {
            // The size of 2 shows that the default-constructed second bookmark came along; its
            // content is not compared.
            const auto list = at<PlayerBookmarkList>(a, 0);
            return list.size() == 2 && list[0].entryId == 12 && list[0].title == "Wreck"
                && list[0].comment == "port side" && list[0].frameIndex == 11;
        }};
    // The emitted image is a temporary that is gone once the emission returns, so what the matcher
    // sees is the copy held by the queued call.
    cases["newImage"] = {[](C& c) { Q_EMIT c.newImage(makeImage()); },
        [](const Arguments& a) {
            const auto image = at<T::TalvexImage>(a, 0);
            const auto expected = makeImage();
            return image.getWidth() == 3 && image.getHeight() == 2 && image.getRange() == 12.5
                && image.getBearings() == expected.getBearings() && image.getData() == expected.getData();
        }};
    cases["newAttitude"] = {[](C& c) {
                                Q_EMIT c.newAttitude({-3.5f, 12.25f, 0.0f});
                            },
        [](const Arguments& a) {
            const auto attitude = at<DataProcessing::Orientation::Attitude>(a, 0);
            return attitude.pitch == -3.5f && attitude.roll == 12.25f;
        }};
    cases["newDataRate"]
        = {[](C& c) { Q_EMIT c.newDataRate(8.25f); }, [](const Arguments& a) { return at<float>(a, 0) == 8.25f; }};
    cases["newNetworkConfig"] = {[](C& c) { Q_EMIT c.newNetworkConfig(true, "192.168.1.10", "255.255.255.0"); },
        [](const Arguments& a) {
            return at<bool>(a, 0) && at<std::string>(a, 1) == "192.168.1.10"
                && at<std::string>(a, 2) == "255.255.255.0";
        }};
    cases["newVisibleSonarsList"] = {[](C& c) {
                                         T::TalvexSonar::DeviceInfo info;
                                         info.serialNumber = 321;
                                         info.ip = "10.0.0.9";
                                         info.spec.name = "R38w";
                                         // Unavailable, so that the controller's own handler connects nothing.
                                         Q_EMIT c.newVisibleSonarsList({{321, info}});
                                     },
        [](const Arguments& a) {
            const auto list = at<VisibleSonarMap>(a, 0);
            return list.size() == 1 && list.at(321).ip == "10.0.0.9" && list.at(321).spec.name == "R38w";
        }};
    return cases;
}

// Works in two hops because QSignalSpy records directly on the emitting thread: a spy on the
// source would see the signals without any queueing. Source and mirror both live on the test's
// thread, so an emission from the other thread is queued to the mirror, whose re-emission the spy
// then records on the test's thread.
TEST(ControllerSignalsTest, EverySignalEmittedOnAnotherThreadArrivesQueuedWithItsArguments)
{
    // The source emits from a foreign thread; the mirror re-emits what arrives, as a window's receivers would see
    // it, and the spies watch the mirror.
    MainController source;
    MainController mirror;
    const auto cases = allSignals();
    const QMetaObject& meta = MainController::staticMetaObject;
    std::map<QByteArray, std::unique_ptr<QSignalSpy>> spies;
    // Starting at methodOffset leaves out inherited signals such as QObject::destroyed, which have
    // no case.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod signal = meta.method(i);
        if (signal.methodType() != QMetaMethod::Signal) {
            continue;
        }
        // A signal added to the controller fails here by name until allSignals has an entry for
        // it.
        ASSERT_EQ(cases.count(signal.name()), 1u) << "no case for " << signal.methodSignature().toStdString();
        // The default connection type is resolved at each emission by comparing the current thread
        // with the mirror's, which is what makes these deliveries queued and requires registered
        // argument types.
        ASSERT_TRUE(QObject::connect(&source, signal, &mirror, signal));
        spies[signal.name()] = std::make_unique<QSignalSpy>(&mirror, signal);
        ASSERT_TRUE(spies[signal.name()]->isValid()) << signal.methodSignature().toStdString();
    }
    // Each signal is already known to have a case, so equal sizes also rule out a case without a
    // signal. Both numbers must change when a signal is added or removed.
    ASSERT_EQ(spies.size(), 32u);
    ASSERT_EQ(cases.size(), 32u);

    std::thread emitter([&] {
        for (const auto& [name, signalCase] : cases) {
            signalCase.emitOn(source);
        }
    });
    // Joining without running the event loop leaves the queued calls pending, which the zero
    // counts below depend on. Nothing between here and that check may process events.
    emitter.join();
    for (const auto& [name, spy] : spies) {
        EXPECT_EQ(spy->count(), 0) << name.toStdString() << " was delivered on the emitting thread";
    }

    ASSERT_TRUE(GUI::Testing::waitUntil([&] {
        // More than one arrival is accepted, so the wait asks for at least one of each signal and
        // not for an exact count.
        return std::all_of(spies.begin(), spies.end(), [](const auto& spy) { return spy.second->count() > 0; });
    }));
    for (const auto& [name, spy] : spies) {
        // One matching emission is enough, whatever else the spy recorded for that signal.
        const bool found = std::any_of(spy->begin(), spy->end(), cases.at(name).matches);
        EXPECT_TRUE(found) << name.toStdString() << " lost or changed its arguments";
    }
}

// A ping's image reaches each queued receiver of the controller's signal as a copy that shares the samples of the
// emitted image: queued delivery to several receivers does not copy megabytes per receiver.
TEST(ControllerSignalsTest, AnImageReachesEveryQueuedReceiverWithoutCopyingItsSamples)
{
    MainController source;
    std::vector<std::unique_ptr<QObject>> receivers;
    std::vector<Talvex::TalvexImage> received;
    for (int i = 0; i < 3; ++i) {
        receivers.push_back(std::make_unique<QObject>());
        // The receiver object serves as the context that ties the lambda to the test's thread.
        // Without it the lambda would run directly on the emitting thread and push into the vector
        // from there.
        QObject::connect(&source, &MainController::newImage, receivers.back().get(),
            [&received](const Talvex::TalvexImage& image) { received.push_back(image); });
    }
    // Written by the emitter and read only after join, so it needs no lock. It is compared as an
    // address and not dereferenced.
    const std::uint8_t* samples = nullptr;
    std::thread emitter([&] {
        // 256 by 1000 samples make 256000 bytes. The image is destroyed when the thread function
        // ends, so from then on the samples live only through the copies made for the receivers.
        const Talvex::TalvexImage image(
            256, 1000, 10.0, 50.0, 750000.0, std::vector<std::int16_t>(256), std::vector<std::uint8_t>(256 * 1000, 7));
        samples = image.getData().data();
        Q_EMIT source.newImage(image);
    });
    emitter.join();
    ASSERT_TRUE(GUI::Testing::waitUntil([&] { return received.size() == 3; }));
    for (const Talvex::TalvexImage& image : received) {
        // The three received images exist at the same time, so separate buffers could not all have
        // this one address.
        EXPECT_EQ(image.getData().data(), samples);
        // Checks the content too: the shared buffer must still hold its 256000 sevens after the
        // emitted image is gone.
        EXPECT_EQ(image.getData(), std::vector<std::uint8_t>(256 * 1000, 7));
    }
}

} // namespace
