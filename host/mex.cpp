// libmex of the stand-in host: the console, and errors that end the call,
// by a long jump back to the loader that started it or by a C++ exception of
// this library's runtime that the loader catches.
#define NANOHOST_BUILDING_MEX
#include "nanohost.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

jmp_buf* g_target = nullptr;
bool g_throws = false;
std::string g_console;
char g_id[256];
char g_message[2048];

// What the host throws; the loader catches it with catch (...), and reads
// the identifier and message through nh_last_error_id/message.
struct host_error {
};

[[noreturn]] void raise_host_error(const char* id)
{
    std::snprintf(g_id, sizeof g_id, "%s", id ? id : "");
    if (g_target) {
        if (g_throws) throw host_error();
        longjmp(*g_target, 1);
    }
    std::fprintf(stderr, "error outside a module call: %s %s\n", g_id, g_message);
    std::abort();
}

// libmx raises its errors through this library.
[[noreturn]] void raise_for_mx(const char* id, const char* message)
{
    std::snprintf(g_message, sizeof g_message, "%s", message ? message : "");
    raise_host_error(id);
}

struct registration {
    registration() { nh_set_error_raiser(&raise_for_mx); }
} registered;

} // namespace

extern "C" {

jmp_buf* nh_set_error_target(jmp_buf* target)
{
    jmp_buf* previous = g_target;
    g_target = target;
    return previous;
}

void nh_set_error_unwinding(int throws) { g_throws = throws != 0; }

const char* nh_last_error_id(void) { return g_id; }
const char* nh_last_error_message(void) { return g_message; }
const char* nh_console(void) { return g_console.c_str(); }
void nh_console_clear(void) { g_console.clear(); }

int mexPrintf(const char* fmt, ...)
{
    char small[512];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(small, sizeof small, fmt, ap);
    va_end(ap);
    if (n < 0) return n;
    // The console is the host's: if its storage cannot grow, the text is
    // dropped, and nothing is thrown into the module that printed it.
    try {
        if (static_cast<size_t>(n) < sizeof small) {
            g_console.append(small, static_cast<size_t>(n));
        } else {
            std::string big(static_cast<size_t>(n) + 1, '\0');
            va_start(ap, fmt);
            std::vsnprintf(&big[0], big.size(), fmt, ap);
            va_end(ap);
            g_console.append(big.c_str(), static_cast<size_t>(n));
        }
    } catch (...) {
        return -1;
    }
    return n;
}

void mexErrMsgIdAndTxt(const char* id, const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(g_message, sizeof g_message, fmt, ap);
    va_end(ap);
    raise_host_error(id);
}

void mexErrMsgTxt(const char* text)
{
    std::snprintf(g_message, sizeof g_message, "%s", text ? text : "");
    raise_host_error("");
}

} // extern "C"
