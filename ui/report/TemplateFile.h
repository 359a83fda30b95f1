#pragma once

#include "ui/report/ReportDefinition.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The document templates on disk: a ReportDefinition as readable, versioned JSON (docs/templates.md). Reading
// checks the whole file before it gives a definition, so a damaged or foreign file gives a message naming the
// file instead of a half-read report; writing replaces the file atomically, so a crash while saving keeps the
// old template.
namespace report {

class TemplateFile
{
public:
    // Version 2 added barcodes and the columns of a label sheet; files of version 1 read as they are.
    static constexpr int Version = 2;
    static constexpr int OldestVersion = 1;

    // The definition, or nothing with the reason (in Chinese, naming the file) in *error.
    static std::optional<ReportDefinition> read(const QString& path, QString* error);
    // false with the reason in *error; the old file is then untouched.
    static bool write(const QString& path, const ReportDefinition& definition, QString* error);

    static QByteArray toJson(const ReportDefinition& definition);
    // `name` is the file the text came from, for the message.
    static std::optional<ReportDefinition> fromJson(const QByteArray& json, const QString& name,
                                                    QString* error);
};

} // namespace report
