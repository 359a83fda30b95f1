#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QList>

#include <algorithm>
#include <cstdio>

// The figures of a wait measured again and again, and their line in a benchmark's report.
namespace BenchTiming {

struct Figures
{
    QList<double> ms;
    double median() const
    {
        QList<double> s = ms;
        std::sort(s.begin(), s.end());
        return s.isEmpty() ? 0 : s.at(s.size() / 2);
    }
    double max() const { return ms.isEmpty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

// The milliseconds the work took.
template <typename F> double timed(F&& work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e6;
}

// The work timed so many times over.
template <typename F> Figures repeated(int runs, F&& work)
{
    Figures f;
    for (int run = 0; run < runs; ++run)
        f.ms.append(timed(work));
    return f;
}

// The median and the worst against the longest wait allowed: "OVER" when the worst exceeds it.
inline void report(const char* what, const Figures& f, double limit)
{
    std::printf("%-52s median %8.2f ms  max %8.2f ms  (limit %.0f ms) %s\n", what, f.median(), f.max(), limit,
                f.max() <= limit ? "ok" : "OVER");
}

// A figure of the process's status in MiB ("VmRSS:" what it holds now, "VmHWM:" the most it has held);
// -1 when the system does not say.
inline double statusMiB(const QByteArray& key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLong() / 1024.0;
    return -1;
}

inline double residentMiB()
{
    return statusMiB("VmRSS:");
}

// The most the process has held since the last resetPeak() (or its start).
inline double peakMiB()
{
    return statusMiB("VmHWM:");
}

// Starts the peak of the resident memory again from the memory now.
inline void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

} // namespace BenchTiming
