#pragma once
// The program's main event loop with idle processing, and the question whether there is
// a display to show windows on at all.
#include <functional>
#include <string>

namespace kv {

// Called when the loop has nothing left to do, with a count that starts at 0 after
// each burst of events; answering true asks for another call before the loop sleeps.
// Painting and timers do not count as events here, so an idle handler that repaints
// does not keep itself running.
using IdleHandler = std::function<bool(long count)>;

// Runs the user-interface thread's event loop until QuitUiEventLoop; answers its code.
// Closing the last window does not end the loop: the program decides when to end.
// QuitUiEventLoop on the user-interface thread while no loop runs does nothing.
int RunUiEventLoop(IdleHandler onIdle);
void QuitUiEventLoop(int exitCode);

// The session ends (the desktop logs out, the system shuts down, the user stops the
// program from a terminal: SIGTERM, SIGHUP, SIGINT). While RunUiEventLoop runs, the
// handler is called on the user-interface thread, once per signal; without one the loop
// ends with code 0, so that the program still shuts down in order.
using SessionEndHandler = std::function<void()>;
void SetSessionEndHandler(SessionEndHandler handler);

// Catches those signals from now on for the rest of the process, so that none ends the
// program before its start-up and shut-down are done; a program calls it first thing.
// A signal that came before the event loop runs is noted (SessionEndPending) and acted
// on as soon as RunUiEventLoop starts. Without this call RunUiEventLoop catches them only
// while it runs.
void WatchSessionEnd();
// True once such a signal came while they were caught: start-up asks between its steps
// and ends early in order.
bool SessionEndPending();
// True once such a signal came while the program catches them for its whole life
// (WatchSessionEnd): from then on no dialog or message waits for an answer, so that the
// program reaches its shut-down whatever it was showing.
bool SessionEnded();

// True when windows can be shown: a platform other than X was chosen explicitly
// (QT_QPA_PLATFORM), a Wayland display is named, or the X display named by DISPLAY accepts a connection.
// Otherwise false with a short German reason.
bool DisplayAvailable(std::string* reason = nullptr);

}  // namespace kv
