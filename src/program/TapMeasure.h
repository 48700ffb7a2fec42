#pragma once

#include <chrono>
#include <functional>

// The program's own timing of a person's taps (--measure-taps), each from the
// input event to the end of the first run-loop turn that finds its content
// laid out, and of that the time no request of the program was waiting on the
// portal (what the program itself adds beyond the portal's replies):
//   news     the 资讯 tab tapped for the first time, to the rows of its first
//            list;
//   comment  发送 tapped on a comment, to the comment list refreshed with it.
// One line per tap on stdout, then the run loop stops.
namespace TapMeasure {

// Starts timing the portal's transfers; before the first request.
void recordTransfers();

// The milliseconds between the two moments during which at least one
// recorded transfer was waiting on the portal.
double portalWaitMilliseconds(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to);

// Once homeReady answers true (checked at the end of each turn), logs in a
// new account of its own, then taps and times as above.
void start(std::function<bool()> homeReady);

}  // namespace TapMeasure
