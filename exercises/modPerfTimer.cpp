/*
 * Calibrates the shared counter values and formats numbers to two decimals. Format00 takes the
 * value's shortest fixed decimal text from std::to_chars and rounds that text digit by digit, so
 * no binary arithmetic enters the rounding.
 */
#include "exercises/modPerfTimer.h"

#include "platform/PerfCounter.h"

#include <charconv>
#include <cmath>
#include <string>

namespace tolvik {

void PerfTimerCalibrate() {
    platform::QueryPerformanceFrequency(&PerfFrequency);
    platform::QueryPerformanceCounter(&PerfCountStart);
    platform::QueryPerformanceCounter(&PerfCountEnd);
    // Two readings back to back cost one reading's worth of ticks, and calibrating overwrites
    // PerfCountStart and PerfCountEnd as well.
    PerfCallOverhead = PerfCountEnd - PerfCountStart;
}

namespace {

// Adds one unit in the last place of a string of decimal digits.
void Increment(std::string& digits) {
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    // Every digit was a 9 and became 0, so a new leading 1 is needed: 999 becomes 1000.
    digits.insert(digits.begin(), '1');
}

template <class T>
QString Format00Of(T value) {
    // NaN and infinities give an empty string.
    if (!std::isfinite(value)) return {};
    char text[512];
    const auto written = std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::fixed);
    const std::string shortest(text, written.ptr);
    const size_t point = shortest.find('.');
    std::string whole = shortest.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : shortest.substr(point + 1);
    // Padding to three digits guarantees that fraction[2] exists: 0.5 gives the fraction 500 and
    // shows 0.50.
    fraction.resize(std::max<size_t>(fraction.size(), 3), '0');
    // Two places kept; the third decides, half away from zero.
    std::string kept = whole + fraction.substr(0, 2);
    // For example, 9.996 gives whole 9 and fraction 996, so kept is 999. The third digit 6 carries
    // it to 1000, whole becomes 10, and the value shows 10.00.
    if (fraction[2] >= '5') Increment(kept);
    whole = kept.substr(0, kept.size() - 2);
    while (whole.size() > 1 && whole[0] == '0') whole.erase(0, 1);
    // A negative value that rounds to 0.00, such as -0.004, is shown without a minus sign.
    const bool zero = kept.find_first_not_of('0') == std::string::npos;
    const std::string shown = (value < 0 && !zero ? "-" : "") + whole + "." + kept.substr(kept.size() - 2);
    return QString::fromStdString(shown);
}

}  // namespace

QString Format00(float value) { return Format00Of(value); }
QString Format00(double value) { return Format00Of(value); }

}  // namespace tolvik
