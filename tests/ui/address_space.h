#pragma once

// Address-space limits (setrlimit) for the clipboard tests, which shorten
// the process's room to see a large paste or copy stop with its box.
#include <sys/resource.h>

#include <QFile>
#include <QtTest>

namespace hexlines {

// The limits need the program's own allocator.
#ifdef HEXLINES_SANITIZED
#define SKIP_UNDER_SANITIZERS() QSKIP("sanitizers' allocators end the process instead of throwing")
#else
#define SKIP_UNDER_SANITIZERS()
#endif

// The process's address space now, from /proc/self/status.
inline rlim_t addressSpaceNow() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:")) return line.mid(7).trimmed().split(' ').value(0).toULongLong() * 1024;
    return 0;
}

}  // namespace hexlines
