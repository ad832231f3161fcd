/*
 * Formats a crash report piece by piece straight into a file descriptor, using stack buffers and
 * system calls because it runs inside a signal handler. The number and text helpers all end in
 * writeBytes, which does the actual writing. writeReport puts the values of the signal first, then
 * the backtrace, then a copy of the process's memory map. prime must have run earlier in normal
 * code.
 */
#include "CrashDumpWriter.h"

#include <cerrno>
#include <cstdint>
#include <ctime>

#include <execinfo.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

namespace {

constexpr int kMaxFrames = 64;

size_t textLength(const char* text) {
    size_t length = 0;
    while (text[length] != '\0') {
        ++length;
    }
    return length;
}

void writeBytes(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        // An interrupted write is repeated and a short one continues where it stopped. On another
        // error the rest of the data is dropped without a word, and the report goes on with its
        // next piece.
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
}

void writeDecimal(int fd, long long value) {
    // A 64-bit value needs at most 20 characters including the sign. They are filled from the end
    // and written by length, so no terminator is stored.
    char digits[24];
    int pos = sizeof(digits);
    const bool negative = value < 0;
    // Negating in unsigned arithmetic also works for the smallest long long, whose positive
    // counterpart does not fit the signed type.
    unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value)
                                            : static_cast<unsigned long long>(value);
    // The body runs at least once, so 0 prints as "0". For -42 it stores '2', then '4', and the
    // sign goes in front.
    do {
        digits[--pos] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) {
        digits[--pos] = '-';
    }
    writeBytes(fd, digits + pos, sizeof(digits) - pos);
}

void writeHex(int fd, uintptr_t value) {
    static const char kDigits[] = "0123456789abcdef";
    char digits[2 + 2 * sizeof(uintptr_t)];
    digits[0] = '0';
    digits[1] = 'x';
    for (size_t i = 0; i < 2 * sizeof(uintptr_t); ++i) {
        // The lowest four bits go to the rightmost place. The width is fixed, so on a 64-bit
        // system 0x1f prints as "0x000000000000001f".
        digits[sizeof(digits) - 1 - i] = kDigits[value & 0xF];
        value >>= 4;
    }
    writeBytes(fd, digits, sizeof(digits));
}

const char* signalName(int sig) {
    switch (sig) {
        case SIGSEGV:
            return "SIGSEGV";
        case SIGBUS:
            return "SIGBUS";
        case SIGILL:
            return "SIGILL";
        case SIGFPE:
            return "SIGFPE";
        case SIGABRT:
            return "SIGABRT";
        default:
            return "signal";
    }
}

// Reads the address from the registers saved when the signal arrived, because by now the thread is
// executing the handler. Gives 0 without a context or on another processor type.
uintptr_t instructionPointer(const void* context) {
    if (!context) {
        return 0;
    }
    const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    return static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__i386__)
    return static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_EIP]);
#elif defined(__aarch64__)
    return static_cast<uintptr_t>(uc->uc_mcontext.pc);
#else
    (void)uc;
    return 0;
#endif
}

void copyFile(int fd, const char* path) {
    const int source = ::open(path, O_RDONLY | O_CLOEXEC);
    if (source < 0) {
        return;
    }
    char buffer[4096];
    // Reads until end of file instead of asking for a size first, since files under /proc report a
    // size of 0.
    for (;;) {
        const ssize_t got = ::read(source, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        writeBytes(fd, buffer, static_cast<size_t>(got));
    }
    ::close(source);
}

}  // namespace

namespace CrashDumpWriter {

void prime() {
    void* frames[2];
    ::backtrace(frames, 2);
}

void writeText(int fd, const char* text) {
    writeBytes(fd, text, textLength(text));
}

void writeReport(int fd, int sig, const siginfo_t* info, const void* context, const char* program) {
    writeText(fd, "Tarvo crash report\nsignal: ");
    writeDecimal(fd, sig);
    writeText(fd, " (");
    writeText(fd, signalName(sig));
    writeText(fd, ")\ncode: ");
    writeDecimal(fd, info ? info->si_code : 0);
    writeText(fd, "\nfault address: ");
    writeHex(fd, info ? reinterpret_cast<uintptr_t>(info->si_addr) : 0);
    writeText(fd, "\ninstruction pointer: ");
    writeHex(fd, instructionPointer(context));
    writeText(fd, "\nprocess: ");
    writeDecimal(fd, ::getpid());
    writeText(fd, "\nthread: ");
    writeDecimal(fd, static_cast<long long>(::syscall(SYS_gettid)));
    writeText(fd, "\ntime: ");
    writeDecimal(fd, static_cast<long long>(::time(nullptr)));
    writeText(fd, "\nprogram: ");
    writeText(fd, program);
    writeText(fd, "\n\nbacktrace:\n");
    void* frames[kMaxFrames];
    // At most 64 frames are kept. The symbols go directly to fd, because backtrace_symbols would
    // allocate its result.
    const int count = ::backtrace(frames, kMaxFrames);
    ::backtrace_symbols_fd(frames, count, fd);
    writeText(fd, "\nmodules:\n");
    copyFile(fd, "/proc/self/maps");
}

}  // namespace CrashDumpWriter
