#pragma once

#include <QStringList>

// The crash loop: a posting process killed with kill -9 at random moments, again and again, and then the
// invariants of the file.
struct CrashLoopResult
{
    int kills = 0;
    int postings = 0;     // committed, as the killed processes said before they died
    QStringList broken;   // invariants broken at the end
    QStringList failures; // postings that failed, though nothing but the kills disturbed them
};
CrashLoopResult crashLoop(const QString& folder, int kills, quint32 startValue, int longestRunMs = 400);
