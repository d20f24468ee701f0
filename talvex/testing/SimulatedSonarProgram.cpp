// talvex-simulated-sonar: a simulated sonar to start by hand, from scripts or from tests, so that the program and the
// libraries can be tried without sonar hardware. It is the simulated sonar of the library's tests behind a command
// line: status broadcasts on loopback, the main channel answered exactly as the tests use it.
#include "talvex/testing/SimulatedSonar.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using CorvaneNerith::Talvex::Testing::SimulatedSonar;

namespace {

using Clock = std::chrono::steady_clock;

// Printed to the standard output for --help. The defaults and limits quoted here are plain text,
// so a change to the initializers of Options or to the checks in parseOptions has to be repeated
// here; 256x500, for instance, also stands in beams and rangeLines.
const char* const Usage = R"(Usage: talvex-simulated-sonar [options]

A simulated Talvex sonar on this computer's loopback network. It broadcasts its status to UDP port 52102 and answers
fire and network-configuration messages on TCP port 52100 of its own address, as a sonar does, so that the program
lists it, connects to it and shows its pings. Ctrl+C (SIGINT) or SIGTERM stops it.

Who it is:
  --serial N               serial number (default 12345)
  --model N                model number (default 1032, an R38w with 750 and 1200 kHz)
  --firmware N             firmware version (default 1234)
  --address A              its address, in 127.0.0.0/8 (default 127.0.0.1); several can run side by side at
                           127.0.0.1, 127.0.0.2, ...
  --mask M                 the subnet mask its status reports (default 255.0.0.0)

What it sends:
  --ping-version V         header version of its ping results: 2 gives the version-2 layout (with pitch and roll),
                           any other the version-1 layout (default 2)
  --sample-depth 8|4       bits a sample; 4-bit samples travel two to a byte (default 8)
  --image BEAMSxLINES      image size, beams by range lines (default 256x500); at most 32 MiB of image bytes (of
                           4-bit samples, twice as many samples)
  --pattern scene|ramp     a sonar scene that moves from ping to ping (seabed, post, school of fish), or a ramp of
                           values that is easy to check (default scene)
  --no-pacing              answer every fire message at once; by default it answers at the ping rate each fire
                           message asks for (code 0 10 Hz, 1 15 Hz, 2 40 Hz, 3 5 Hz, 4 2 Hz), as a device does
  --broadcast-interval MS  time between status broadcasts (default 1000)

Misbehaving:
  --silence-at T           stop the status broadcasts T seconds after the start ...
  --silence-for N          ... for N seconds (default 5); the signal SIGUSR1 starts such a silence at any time.
                           A silence of more than 3 s makes the program count the sonar lost
  --refuse-connections     refuse every connection to the main channel
  --fault KIND             spoil answers to fire messages, KIND one of:
                             garbage          bytes without the magic in front of the ping result
                             oversize-length  a ping result whose header announces 2,000,000 bytes too many
                             huge-header      a header announcing nearly 4 GiB in front of the ping result
                             truncate         a ping result without its last third
  --fault-at T             start spoiling T seconds after the start (default 0)
  --fault-count N          spoil N answers (default 1); the signal SIGUSR2 spoils N more
  --help                   show this text
)";

// A usage error: the message goes to the standard error with a hint, and the program ends with status 2.
class UsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// What the command line asks for. parseOptions fills it and checks the ranges, main looks at help,
// and run reads the rest without checking again.
struct Options
{
    SimulatedSonar::Identity identity;
    std::uint16_t pingVersion = 2;
    std::uint8_t sampleDepth = 8;
    std::uint16_t beams = 256;
    std::uint16_t rangeLines = 500;
    SimulatedSonar::PingPattern pattern = SimulatedSonar::PingPattern::Scene;
    bool pacing = true;
    std::chrono::milliseconds broadcastInterval {1000};
    // Seconds after the start of run. Empty means no silence is scheduled, though SIGUSR1 still
    // starts one that lasts silenceFor.
    std::optional<double> silenceAt;
    double silenceFor = 5.0;
    bool refuseConnections = false;
    // Empty means no answer is spoilt: faultAt and faultCount then have no effect, even if given,
    // and SIGUSR2 only prints a note.
    std::optional<SimulatedSonar::Misbehaviour> fault;
    double faultAt = 0.0;
    int faultCount = 1;
    bool help = false;
};

// A caller that narrows the result has to pass a maximum that fits its type, as 0xFFFF does for
// std::uint16_t; the cast then loses nothing.
std::uint64_t parseNumber(const std::string& option, const std::string& text, std::uint64_t maximum)
{
    std::size_t used = 0;
    unsigned long long value = 0;
    try {
        value = std::stoull(text, &used, 10);
    } catch (const std::logic_error&) {
        // std::stoull throws invalid_argument without digits and out_of_range past 64 bits, both
        // of them logic_error; zero here sends both to the one message below.
        used = 0;
    }
    // Text left over means a stray character: "12ab" stops at used 2 of 4. The minus sign needs
    // its own test because std::stoull takes it and wraps, so "-18446744073709551615" would come
    // out as 1 and pass the maximum.
    if (used == 0 || used != text.size() || text[0] == '-' || value > maximum) {
        throw UsageError(
            option + " takes a whole number from 0 to " + std::to_string(maximum) + ", not \"" + text + "\".");
    }
    return value;
}

double parseSeconds(const std::string& option, const std::string& text)
{
    std::size_t used = 0;
    double value = -1.0;
    try {
        value = std::stod(text, &used);
    } catch (const std::logic_error&) {
        used = 0;
    }
    // Written as !(value >= 0.0) so that NaN, which std::stod can read and for which value < 0.0
    // is false, is refused too. The upper limit refuses infinity and keeps toMilliseconds at 1e9
    // ms or less.
    if (used == 0 || used != text.size() || !(value >= 0.0) || value > 1e6) {
        throw UsageError(option + " takes a number of seconds, not \"" + text + "\".");
    }
    return value;
}

std::uint32_t parseAddress(const std::string& option, const std::string& text)
{
    in_addr address {};
    if (::inet_pton(AF_INET, text.c_str(), &address) != 1) {
        throw UsageError(option + " takes a dotted IPv4 address, not \"" + text + "\".");
    }
    return ntohl(address.s_addr);
}

SimulatedSonar::Misbehaviour parseFault(const std::string& text)
{
    if (text == "garbage") {
        return SimulatedSonar::Misbehaviour::GarbageBeforeMessage;
    }
    if (text == "oversize-length") {
        return SimulatedSonar::Misbehaviour::SpoiltLength;
    }
    if (text == "huge-header") {
        return SimulatedSonar::Misbehaviour::HugePayloadHeader;
    }
    if (text == "truncate") {
        return SimulatedSonar::Misbehaviour::TruncatedMessage;
    }
    throw UsageError("--fault takes garbage, oversize-length, huge-header or truncate, not \"" + text + "\".");
}

// Goes through the arguments from left to right, so a repeated option overrides the earlier one.
// --help does not stop the loop: a bad option after it still throws.
Options parseOptions(const std::vector<std::string>& arguments)
{
    Options options;
    options.identity.address = "127.0.0.1";
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        if (option == "--help" || option == "-h") {
            options.help = true;
            continue;
        }
        // Steps i onto the next argument and returns it, so a branch may call it only once and
        // keeps the result if it needs it twice. The reference named option was bound before the
        // step and still names the option in messages.
        const auto value = [&]() -> const std::string& {
            if (i + 1 >= arguments.size()) {
                throw UsageError(option + " needs a value.");
            }
            return arguments[++i];
        };
        if (option == "--serial") {
            options.identity.serialNumber = static_cast<std::uint32_t>(parseNumber(option, value(), 0xFFFFFFFFu));
        } else if (option == "--model") {
            options.identity.modelNumber = static_cast<std::uint16_t>(parseNumber(option, value(), 0xFFFF));
        } else if (option == "--firmware") {
            options.identity.firmwareVersion = static_cast<std::uint16_t>(parseNumber(option, value(), 0xFFFF));
        } else if (option == "--address") {
            const std::string& address = value();
            if (parseAddress(option, address) >> 24 != 127) {
                throw UsageError("--address must lie in 127.0.0.0/8: the simulated sonar talks only on this computer.");
            }
            options.identity.address = address;
        } else if (option == "--mask") {
            const std::string& mask = value();
            // Discovery ignores a status without a mask, so such a sonar would never be listed.
            const std::uint32_t hostBits = ~parseAddress(option, mask);
            if (hostBits == 0xFFFFFFFFu || (hostBits & (hostBits + 1)) != 0) {
                throw UsageError("--mask takes a subnet mask (leading ones, then zeros, such as 255.255.255.0), not \""
                    + mask + "\".");
            }
            options.identity.subnetMask = mask;
        } else if (option == "--ping-version") {
            options.pingVersion = static_cast<std::uint16_t>(parseNumber(option, value(), 0xFFFF));
        } else if (option == "--sample-depth") {
            const std::string& depth = value();
            if (depth != "8" && depth != "4") {
                throw UsageError("--sample-depth takes 8 or 4, not \"" + depth + "\".");
            }
            options.sampleDepth = static_cast<std::uint8_t>(depth == "8" ? 8 : 4);
        } else if (option == "--image") {
            const std::string& size = value();
            const auto times = size.find('x');
            if (times == std::string::npos) {
                throw UsageError("--image takes BEAMSxLINES, such as 256x500, not \"" + size + "\".");
            }
            // Splits at the first x: 256x500 gives "256" and "500". A missing side, as in "256x",
            // is empty text, which parseNumber refuses.
            options.beams = static_cast<std::uint16_t>(parseNumber(option, size.substr(0, times), 0xFFFF));
            options.rangeLines = static_cast<std::uint16_t>(parseNumber(option, size.substr(times + 1), 0xFFFF));
            if (options.beams == 0 || options.rangeLines == 0) {
                throw UsageError("--image needs at least one beam and one range line.");
            }
        } else if (option == "--pattern") {
            const std::string& pattern = value();
            if (pattern != "scene" && pattern != "ramp") {
                throw UsageError("--pattern takes scene or ramp, not \"" + pattern + "\".");
            }
            options.pattern
                = pattern == "scene" ? SimulatedSonar::PingPattern::Scene : SimulatedSonar::PingPattern::Ramp;
        } else if (option == "--no-pacing") {
            options.pacing = false;
        } else if (option == "--broadcast-interval") {
            options.broadcastInterval = std::chrono::milliseconds(parseNumber(option, value(), 3'600'000));
            if (options.broadcastInterval.count() == 0) {
                throw UsageError("--broadcast-interval takes at least 1 millisecond.");
            }
        } else if (option == "--silence-at") {
            options.silenceAt = parseSeconds(option, value());
        } else if (option == "--silence-for") {
            options.silenceFor = parseSeconds(option, value());
        } else if (option == "--refuse-connections") {
            options.refuseConnections = true;
        } else if (option == "--fault") {
            options.fault = parseFault(value());
        } else if (option == "--fault-at") {
            options.faultAt = parseSeconds(option, value());
        } else if (option == "--fault-count") {
            options.faultCount = static_cast<int>(parseNumber(option, value(), 1'000'000));
        } else {
            throw UsageError("Unknown option \"" + option + "\".");
        }
    }
    // What the program's channel takes in one message (a little less, for the fixed part and the bearings).
    const std::uint64_t samples = std::uint64_t {options.beams} * options.rangeLines;
    // Checked after the loop because --sample-depth may follow --image. The limit is 33554432 -
    // 65536 = 33488896 bytes: 8192x4096 is too big with 8-bit samples but fits with 4-bit ones, at
    // 16777216 bytes. An odd number of 4-bit samples rounds up to a whole byte.
    if ((options.sampleDepth == 4 ? (samples + 1) / 2 : samples) > (32u << 20) - 65536) {
        throw UsageError("--image and --sample-depth give more than 32 MiB of image bytes.");
    }
    return options;
}

std::chrono::milliseconds toMilliseconds(double seconds)
{
    // The cast cuts off the fraction, so adding 0.5 first rounds to the nearest: 1.2346 s gives
    // 1235.1 and then 1235 ms. That holds only from zero up, which parseSeconds ensures.
    return std::chrono::milliseconds(static_cast<std::int64_t>(seconds * 1000.0 + 0.5));
}

// Runs until SIGINT or SIGTERM; SIGUSR1 and SIGUSR2 and the scheduled times misbehave on demand. The signals are
// blocked in every thread and taken here, so none interrupts the sonar's own thread.
int run(const Options& options, const sigset_t& signals)
{
    SimulatedSonar sonar(options.identity,
        options.refuseConnections ? SimulatedSonar::Listening::RefuseConnections : SimulatedSonar::Listening::Accept);
    sonar.setPingResultVersion(options.pingVersion);
    sonar.setSampleSize(options.sampleDepth);
    sonar.setImageSize(options.beams, options.rangeLines);
    sonar.setPingPattern(options.pattern);
    sonar.setPacing(options.pacing);
    // Comes after the setters, so that whoever finds the sonar by its status meets the settings
    // asked for.
    sonar.startBroadcasting(options.broadcastInterval);

    // int {} makes the depth print as a number; a std::uint8_t would go out as a character.
    // std::endl flushes, so a script that reads through a pipe sees the line at once.
    std::cout << "Simulated sonar " << options.identity.serialNumber << " (model " << options.identity.modelNumber
              << ") at " << options.identity.address << ": status broadcast every " << options.broadcastInterval.count()
              << " ms, main channel on port " << SimulatedSonar::Port
              << (options.refuseConnections ? " refusing connections" : "") << ", " << options.beams << " x "
              << options.rangeLines << " " << int {options.sampleDepth} << "-bit samples"
              << (options.pacing ? " at the ping rate asked for" : " as fast as fired") << ". Ctrl+C stops it."
              << std::endl;

    const auto start = Clock::now();
    std::optional<Clock::time_point> silenceDue;
    if (options.silenceAt) {
        silenceDue = start + toMilliseconds(*options.silenceAt);
    }
    std::optional<Clock::time_point> faultDue;
    if (options.fault) {
        faultDue = start + toMilliseconds(options.faultAt);
    }
    const auto silence = [&] {
        std::cout << "Status broadcasts silent for " << options.silenceFor << " s." << std::endl;
        sonar.silenceBroadcasts(toMilliseconds(options.silenceFor));
    };
    // Shared by SIGUSR2 and the --fault-at schedule. Only the signal can reach the branch without
    // a fault, as faultDue is set only when there is one.
    const auto spoil = [&] {
        if (!options.fault) {
            std::cout << "No --fault given: nothing to spoil." << std::endl;
            return;
        }
        std::cout << "Spoiling the next " << options.faultCount << " answer(s)." << std::endl;
        sonar.setMisbehaviour(*options.fault, options.faultCount);
    };

    // Each round sleeps until a signal, the nearer due time or one second, whichever comes first,
    // then acts on the signal and on whatever has fallen due. All of it happens in this one
    // thread, so silence and spoil cannot overlap.
    for (;;) {
        auto wait = std::chrono::milliseconds(1000);
        const auto now = Clock::now();
        for (const auto& due : {silenceDue, faultDue}) {
            if (due) {
                // Rounded up so that the wait does not end just short of the due time: with 0.4 ms
                // left, cutting off would give 0 ms and the loop would spin until the time came.
                wait = std::min(wait, std::chrono::ceil<std::chrono::milliseconds>(*due - now));
            }
        }
        // A due time already past, as with --silence-at 0, can give a negative wait, which
        // sigtimedwait would reject as invalid.
        wait = std::max(wait, std::chrono::milliseconds(0));
        const timespec timeout {
            static_cast<std::time_t>(wait.count() / 1000), static_cast<long>(wait.count() % 1000) * 1'000'000};
        // Takes one pending signal and returns its number, or -1 when the time runs out; -1
        // matches no branch and falls through to the due times.
        const int signal = ::sigtimedwait(&signals, nullptr, &timeout);
        if (signal == SIGINT || signal == SIGTERM) {
            break;
        }
        if (signal == SIGUSR1) {
            silence();
        } else if (signal == SIGUSR2) {
            spoil();
        }
        // Reads the clock again, since the wait took time, and does so after a signal too, so a
        // stream of signals cannot hold a schedule up. Without the reset, the due time would bring
        // wait to 0 and start a silence in every round.
        if (silenceDue && Clock::now() >= *silenceDue) {
            silenceDue.reset();
            silence();
        }
        if (faultDue && Clock::now() >= *faultDue) {
            faultDue.reset();
            spoil();
        }
    }
    std::cout << "Stopped after answering " << sonar.getAnswerCount() << " fire message(s)." << std::endl;
    return 0;
}

} // namespace

// Ends with 0 after --help or a stop by signal, 2 for a bad command line and 1 when setting up or
// running the sonar throws, so a script can tell them apart.
int main(int argc, char** argv)
{
    Options options;
    try {
        options = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const UsageError& error) {
        std::cerr << "talvex-simulated-sonar: " << error.what() << "\nTry --help for the options.\n";
        return 2;
    }
    if (options.help) {
        std::cout << Usage;
        return 0;
    }

    sigset_t signals;
    sigemptyset(&signals);
    // The same four signals that run waits for. One left unblocked would take its default action,
    // which for each of these ends the process.
    for (const int signal : {SIGINT, SIGTERM, SIGUSR1, SIGUSR2}) {
        sigaddset(&signals, signal);
    }
    // Before any thread starts, so that every thread inherits the mask.
    ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    try {
        return run(options, signals);
    } catch (const std::exception& error) {
        std::cerr << "talvex-simulated-sonar: " << error.what() << '\n';
        return 1;
    }
}
