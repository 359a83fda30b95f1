#pragma once

#include <QValidator>

// Holds a box to the width of the field it is stored in, counted in GBK bytes, so that what is saved is
// what the box shows: the cursor would otherwise cut a longer text silently.
class GbkWidthValidator : public QValidator
{
    Q_OBJECT
public:
    GbkWidthValidator(int bytes, QObject* parent);

    State validate(QString& input, int& pos) const override;

private:
    int m_bytes;
};
