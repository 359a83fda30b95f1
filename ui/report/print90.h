#pragma once

#include "ui/classlib/xpform.h"
#include "ui/report/ReportDefinition.h"

#include <memory>

class QButtonGroup;
class QComboBox;
class QFrame;
class QLabel;
class MemoryCursor;
class GridInfo;
class listener;
class previewform;
class xpcommand;
class xpgrid;
class xpspinner;
class xptextbox;

// A print dialog that chooses printer, paper and orientation itself and draws the first page of a summary
// of its grid live in its preview area. A library piece: no screen opens it.
class print90 : public xpform
{
    Q_OBJECT
public:
    explicit print90(QWidget* parent = nullptr);
    ~print90() override;

    // The preview's report of a grid: fixed geometry, no totals, no print time or page numbers.
    static report::ReportDefinition definition(const GridInfo& columns);

    // Fills the paper list and the orientation from the chosen printer.
    void loadPrinter(int index);
    // 刷新: the preview of Grid1 drawn into the preview area.
    void Command1Click();
    previewform* ReportForm() const { return m_preview; }

    QComboBox* Printer;
    QLabel* PrinterPort;
    QComboBox* Paper;
    QComboBox* PageOrientation;
    xpspinner* Spinner1;
    xpspinner* Spinner2;
    xpspinner* Spinner3;
    xpspinner* Spinner4;
    QWidget* Optiongroup2;
    xpspinner* Spinner5;
    xptextbox* Text1;
    xpcommand* Command1;
    xpcommand* Command2;
    xpcommand* Command3;
    xpcommand* Command4;
    xpcommand* Command5;
    xpcommand* Command6;
    xpcommand* Command7;
    xpgrid* Grid1;
    QFrame* ShapeBack;

protected:
    bool Init() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void followShapeBack();

    std::unique_ptr<MemoryCursor> m_rows;
    QButtonGroup* m_range;
    listener* m_listener;
    previewform* m_preview = nullptr;
};
