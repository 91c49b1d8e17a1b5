#include "platform/audio/ServerDefaultOutput.h"

#include <pulse/context.h>
#include <pulse/def.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/operation.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>

namespace kv {

namespace {

struct Answer {
  std::string name;
  bool done = false;
};

void OnServerInfo(pa_context*, const pa_server_info* info, void* userdata) {
  Answer& answer = *static_cast<Answer*>(userdata);
  // No info: the server refused the question.
  if (info && info->default_sink_name) answer.name = info->default_sink_name;
  answer.done = true;
}

struct LoopFree {
  void operator()(pa_mainloop* loop) const { pa_mainloop_free(loop); }
};
struct ContextUnref {
  void operator()(pa_context* context) const { pa_context_unref(context); }
};

}  // namespace

std::string ServerDefaultOutputName(int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
  std::unique_ptr<pa_mainloop, LoopFree> loop(pa_mainloop_new());
  if (!loop) return {};
  // Declared after the loop: the context goes first.
  std::unique_ptr<pa_context, ContextUnref> context(
      pa_context_new(pa_mainloop_get_api(loop.get()), program_invocation_short_name));
  if (!context) return {};
  // Where there is no server, the sound stays off: none is started for this question.
  if (pa_context_connect(context.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return {};
  Answer answer;
  pa_operation* question = nullptr;
  while (!answer.done) {
    const pa_context_state_t state = pa_context_get_state(context.get());
    if (!PA_CONTEXT_IS_GOOD(state)) break;
    if (state == PA_CONTEXT_READY && !question) {
      question = pa_context_get_server_info(context.get(), OnServerInfo, &answer);
      if (!question) break;
    }
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    // One turn of the loop: wait at most until the deadline for the server, then handle
    // what it sent.
    if (pa_mainloop_prepare(loop.get(), int(left)) < 0 || pa_mainloop_poll(loop.get()) < 0 ||
        pa_mainloop_dispatch(loop.get()) < 0)
      break;
  }
  if (question) {
    // An answer that comes after the deadline must not reach `answer` any more.
    if (pa_operation_get_state(question) == PA_OPERATION_RUNNING) pa_operation_cancel(question);
    pa_operation_unref(question);
  }
  pa_context_disconnect(context.get());
  return answer.name;
}

}  // namespace kv
