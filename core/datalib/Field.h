#pragma once

#include <QList>
#include <QString>

// How a cursor field is held in memory and stored:
//   Integer  int        INTEGER
//   Currency ticks      INTEGER (ten-thousandths, see Currency)
//   Text     QString    TEXT, at most `width` GBK bytes when width > 0
//   Date     QDate      TEXT "yyyy-MM-dd"
enum class FieldType { Integer, Currency, Text, Date };

struct Field
{
    QString name;
    FieldType type = FieldType::Text;
    int width = 0;
};

using FieldList = QList<Field>;
