#pragma once

#include "ui/report/DesignChange.h"
#include "ui/report/ReportData.h"
#include "ui/report/ReportDefinition.h"

#include <QUndoStack>
#include <QWidget>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSpinBox;

namespace report {

class DesignPage;

// The template designer: one template file open, its page with the bands, and the tools to change it
// (add a label, a field picked from the names the printing screen provides, a line, a box or a barcode of
// such a name, each at the highest free place of the band; the content, font, size, boldness and alignment
// of the selected object, a barcode's symbology; the height of the selected band; for a sheet of labels, how
// many stand across and how far apart). Every change is one step
// of the undo stack. Opening and saving say which names the template reads that the printing screen does
// not provide. 预览 runs the template over the sample rows in the preview window; 保存 replaces the file
// atomically, and closing with unsaved changes asks first.
class ReportDesigner : public QWidget
{
    Q_OBJECT
public:
    // `sample` gives the names offered for fields and the rows of the preview.
    ReportDesigner(const QString& path, std::shared_ptr<const ReportData> sample, QWidget* parent = nullptr);
    ~ReportDesigner() override;

    // Reads the file; false, with the reason shown, when it cannot be read.
    bool load();
    // false, with the reason shown, when the file could not be replaced (it then stays as it was).
    bool save();
    void preview();

    QString path() const { return m_path; }
    const ReportDefinition& definition() const { return m_definition; }
    bool isModified() const { return !m_undo.isClean(); }
    QUndoStack& undoStack() { return m_undo; }
    DesignPage* page() const { return m_page; }
    int selectedBand() const { return m_band; }
    int selectedObject() const { return m_object; }
    void select(int band, int object);

    // The steps the tools take, each an undoable change.
    void addObject(ObjectKind kind);
    void deleteSelected();
    void setGeometry(int band, int object, const QRect& units);
    void setBandHeight(int band, int height);

    // "name（object）" for every name a field or barcode reads that the printing screen does not provide.
    QStringList unknownNames() const;

    // Called by the undo stack's commands.
    void setState(const DesignChange::State& state);

    QAction* const AddText;
    QAction* const AddField;
    QAction* const AddLine;
    QAction* const AddRectangle;
    QAction* const AddBarcode;
    QAction* const Delete;
    QAction* const Undo;
    QAction* const Redo;
    QAction* const Preview;
    QAction* const Save;
    QAction* const Close;
    QComboBox* const FieldName;
    QComboBox* const BarcodeKind;
    QLineEdit* const Content;
    QComboBox* const FontFamily;
    QSpinBox* const FontSize;
    QCheckBox* const Bold;
    QComboBox* const Alignment;
    QDoubleSpinBox* const BandHeight;
    // Shown for a sheet of labels (a template whose detail bands stand side by side).
    QSpinBox* const Columns;
    QDoubleSpinBox* const ColumnWidth;
    QLabel* const Status;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    const ReportObject* selected() const;
    // Pushes a change of the selected object made by `edit`, unless it changes nothing.
    template <typename Edit> void changeSelected(const QString& text, Edit edit);
    void change(const QString& text, DesignChange::State after);
    DesignChange::State state() const { return {m_definition, m_band, m_object}; }
    void showSelection();
    void warnOfUnknownNames();

    QString m_path;
    std::shared_ptr<const ReportData> m_sample;
    ReportDefinition m_definition;
    int m_band = -1;
    int m_object = -1;
    QUndoStack m_undo;
    DesignPage* m_page;
    QScrollArea* m_scroll;
    QWidget* m_sheet;
    bool m_showing = false; // the controls are being set from the selection, not by the user
};

} // namespace report
