// GoogleTest's Notification (a one-shot signal between threads, used only by
// its own thread helpers) for a C++ runtime without std::mutex, such as
// MinGW-w64's with the win32 thread model: a manual-reset Windows event.
// Included ahead of every GoogleTest source, with GTEST_HAS_NOTIFICATION_.
#ifndef NANOMEX_GTEST_NOTIFICATION_H
#define NANOMEX_GTEST_NOTIFICATION_H

#ifndef NOMINMAX
#  define NOMINMAX
#endif
#include <windows.h>

namespace testing {
namespace internal {

class Notification {
public:
    Notification() : event_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    ~Notification() { CloseHandle(event_); }
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;

    void Notify() { SetEvent(event_); }
    void WaitForNotification() { WaitForSingleObject(event_, INFINITE); }

private:
    HANDLE event_;
};

} // namespace internal
} // namespace testing

#endif
