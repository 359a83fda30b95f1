/*
 * Accepts text up to and including the limit; one byte more is Invalid, not Intermediate, so the
 * box refuses the change at once.
 */
#include "ui/classlib/GbkWidthValidator.h"

#include "core/proc/Gbk.h"

GbkWidthValidator::GbkWidthValidator(int bytes, QObject* parent) : QValidator(parent), m_bytes(bytes) {}

QValidator::State GbkWidthValidator::validate(QString& input, int&) const
{
    return Gbk::width(input) <= m_bytes ? Acceptable : Invalid;
}
