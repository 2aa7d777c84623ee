#pragma once
#include <QString>
#include <cstdint>

// Reaction timing on the performance counter: the five values the test
// window shares, in counter ticks, and the calibration of one reading.
namespace tolvik {

inline int64_t PerfFrequency = 0;      // ticks per second
inline int64_t PerfCountStart = 0;     // onset of the stimulus
inline int64_t PerfCountEnd = 0;       // the response
inline int64_t PerfCallOverhead = 0;   // what one counter reading costs
inline int64_t ReactionTickTotal = 0;  // the run's correct responses, overhead included

// Takes the frequency and measures one counter reading by two readings
// back to back.
void PerfTimerCalibrate();

// `value` in the pattern "##0.00": at least one digit before the point and
// two after it, rounded half away from zero on the value as written in
// shortest decimal form (so the float 0.345 shows 0.35).
QString Format00(float value);
QString Format00(double value);

}  // namespace tolvik
