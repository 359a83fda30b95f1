/*
 * Counts the calls to pass since failFrom last ran and refuses them once the count reaches its
 * threshold.
 */
#include "core/proc/FileStep.h"

namespace {
int failAt = 0;
int steps = 0;
} // namespace

namespace FileStep {

bool pass(const char*)
{
    ++steps;
    return failAt == 0 || steps < failAt;
}

QString failure(const char* what)
{
    return QStringLiteral("%1失败：磁盘已满或无法写入。").arg(QString::fromUtf8(what));
}

void failFrom(int n)
{
    failAt = n;
    steps = 0;
}

} // namespace FileStep
