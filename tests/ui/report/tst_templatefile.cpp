/*
 * Checks that report templates survive the trip between a ReportDefinition in memory and JSON text
 * on disk, and that unreadable input is refused with a message naming the file and the fault.
 * Definitions go out through toJson or write and come back through fromJson or read, which return
 * an empty optional and fill the error text on failure. Data slots supply the rows for the
 * delivered templates and for the faulty contents. Tests that write files do so in a temporary
 * folder of their own, so they share no state and need no order.
 */
#include "ui/report/ReportPainter.h"
#include "ui/report/TemplateFile.h"

#include "support/ProtectedFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace report;

// Qt Test runs the private slots as tests. A slot ending in _data is not a test itself: it fills
// the table from which the slot of the same name is run once per row.
class tst_TemplateFile : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip();
    void deliveredTemplatesRead_data();
    void deliveredTemplatesRead();
    void versionOneStillOpens();
    void faults_data();
    void faults();
    void missingFile();
    void failedSaveKeepsTheOldFile();
};

namespace {

// The name is derived from the text, so a rectangle or line made with empty text still has the
// name "对象". Members not passed in, such as font, pen and symbology, keep their defaults until the
// caller sets them.
ReportObject object(ObjectKind kind, const QString& text, int left, int top, int width, int height)
{
    ReportObject o;
    o.kind = kind;
    o.name = text + QStringLiteral("对象");
    o.text = text;
    o.left = left;
    o.top = top;
    o.width = width;
    o.height = height;
    return o;
}

// Returns an empty path when the file can't be opened or is written short, so callers have to
// check it before testing the reader. The local QFile closes on return, which puts the content on
// disk before anyone reads it. The file name is fixed: a second call with the same folder replaces
// the first file.
QString write(const QTemporaryDir& dir, const QByteArray& content)
{
    const QString path = dir.filePath(QStringLiteral("模板.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        return {};
    return path;
}

} // namespace

void tst_TemplateFile::roundTrip()
{
    ReportDefinition d;
    d.title = QStringLiteral("入库单");
    d.pageWidth = 116929;
    d.pageHeight = 82677;
    d.landscape = true;
    d.topMargin = 5906;
    d.bottomMargin = 4724;
    // The reference from addBand is used just until the next band is added. Keep that order when
    // extending the test, so that it doesn't depend on references outliving a later addBand.
    ReportBand& header = d.addBand(BandKind::PageHeader, 16535);
    ReportObject title = object(ObjectKind::Text, QStringLiteral("入  库  单"), 5906, 0, 70866, 4331);
    title.font = {QStringLiteral("黑体"), 18, true, true, true};
    title.alignment = Qt::AlignHCenter | Qt::AlignBottom;
    header.objects.push_back(title);
    // The text holds double quotes of its own, which JSON has to escape on writing and restore on
    // reading.
    ReportObject number =
        object(ObjectKind::Field, QStringLiteral("\"单号：\" + 单号"), 5906, 5000, 30000, 2362);
    number.alignment = Qt::AlignRight | Qt::AlignTop;
    number.firstPageOnly = true;
    header.objects.push_back(number);
    ReportObject logo = object(ObjectKind::Picture, QStringLiteral("images/logo.png"), 0, 0, 3937, 3937);
    header.objects.push_back(logo);
    ReportBand& detail = d.addBand(BandKind::Detail, 2756);
    ReportObject box = object(ObjectKind::Rectangle, {}, 5906, 0, 7087, 2756);
    // 0.5 here and 1.25 below have exact binary forms, so their decimal text gives back the same
    // number and the comparison is not at the mercy of rounding.
    box.penPoints = 0.5;
    detail.objects.push_back(box);
    ReportObject price = object(ObjectKind::Field, QStringLiteral("单价"), 6000, 0, 6900, 2756);
    price.format = QStringLiteral("9999999.99");
    detail.objects.push_back(price);
    ReportObject code = object(ObjectKind::Barcode, QStringLiteral("条码"), 40000, 0, 15748, 5906);
    code.symbology = Symbology::QrCode;
    detail.objects.push_back(code);
    ReportBand& summary = d.addBand(BandKind::Summary, 5000);
    ReportObject sum = object(ObjectKind::Field, QStringLiteral("金额"), 6000, 0, 6900, 2756);
    sum.total = true;
    summary.objects.push_back(sum);
    summary.objects.push_back(
        object(ObjectKind::Field, QStringLiteral("numtomoney(sum(金额))"), 0, 2756, 40000, 2756));
    ReportBand& footer = d.addBand(BandKind::PageFooter, 2000);
    ReportObject rule = object(ObjectKind::Line, {}, 5906, 0, 70866, 157);
    rule.penPoints = 1.25;
    footer.objects.push_back(rule);
    footer.objects.push_back(ReportObject{}); // every member at its default
    d.columns = 3;
    d.columnWidth = 27559;

    // Converts in memory first: a failure here lies in the conversion, one further down in the
    // file handling. An empty optional doesn't equal d, so a refused template fails too.
    QCOMPARE(TemplateFile::fromJson(TemplateFile::toJson(d), QStringLiteral("x"), nullptr), d);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Trans2.txt"));
    QString error;
    QVERIFY2(TemplateFile::write(path, d, &error), qPrintable(error));
    const std::optional<ReportDefinition> back = TemplateFile::read(path, &error);
    // QVERIFY2 leaves the test on failure, so the optional is dereferenced below just when it
    // holds a definition.
    QVERIFY2(back, qPrintable(error));
    QCOMPARE(*back, d);
    // The file is text a person can read: kinds by name, Chinese as it is.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    QVERIFY(text.contains(QStringLiteral("\"kind\": \"pageHeader\"")));
    QVERIFY(text.contains(QStringLiteral("入  库  单")));
    QVERIFY(text.contains(QStringLiteral("\"symbology\": \"qr\"")));
}

void tst_TemplateFile::versionOneStillOpens()
{
    // A template saved before barcodes and label columns existed: one column, every object as it was.
    const QByteArray old = R"({"format": "vemora-report-template", "version": 1, "title": "入库单",
        "page": {"width": 82677, "height": 116929, "landscape": false, "topMargin": 5906, "bottomMargin": 4724},
        "bands": [{"kind": "detail", "height": 2756, "objects": [{"kind": "field", "name": "条码", "text": "条码",
        "left": 5906, "top": 0, "width": 9449, "height": 2756}]}]})";
    QString error;
    const std::optional<ReportDefinition> d = TemplateFile::fromJson(old, QStringLiteral("Trans2.txt"), &error);
    QVERIFY2(d, qPrintable(error));
    // The old page object has no "columns", so the value has to come from the default.
    QCOMPARE(d->columns, 1);
    QCOMPARE(d->band(BandKind::Detail)->objects.at(0).text, QStringLiteral("条码"));
    // Saving upgrades the format: a definition read from version 1 is written out as version 2.
    QVERIFY(TemplateFile::toJson(*d).contains("\"version\": 2"));
}

void tst_TemplateFile::deliveredTemplatesRead_data()
{
    QTest::addColumn<QString>("file");
    for (const char* name : {"Trans1.txt", "Trans2.txt", "Trans3.txt", "StorageRecount.txt", "Label.txt"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void tst_TemplateFile::deliveredTemplatesRead()
{
    QFETCH(QString, file);
    QString error;
    // The folder macro must expand to a string literal, because it is joined to "/report/" at
    // compile time.
    const auto d = TemplateFile::read(QStringLiteral(VEMORA_SOURCE_DIR "/report/") + file, &error);
    QVERIFY2(d, qPrintable(error));
    if (file == QLatin1String("Label.txt")) // a sheet of labels: one label per detail band, 3 across
        QVERIFY(d->columns == 3 && d->band(BandKind::Detail) && !d->band(BandKind::PageHeader));
    else
        for (BandKind kind : {BandKind::PageHeader, BandKind::Detail, BandKind::Summary, BandKind::PageFooter})
            QVERIFY(d->band(kind) && d->band(kind)->height > 0);
    // Room for the longest values in the faces they print with: a whole EAN-13, a remark of six characters.
    const QList<std::pair<QStringList, QString>> widest = {
        {{QStringLiteral("条码"), QStringLiteral("GoodsCode")}, QStringLiteral("6901234500011")},
        {{QStringLiteral("GoodsMemo")}, QStringLiteral("太阳能双电源")}};
    // Both branches above have already made sure of the detail band, so its pointer can be
    // followed here. A field is measured when its whole text equals one of the names; an
    // expression that merely contains the name is passed over. For example, a field "条码" must be
    // at least as wide as the 13 digits in its own font.
    for (const ReportObject& o : d->band(BandKind::Detail)->objects)
        for (const auto& [names, value] : widest)
            if (o.kind == ObjectKind::Field && names.contains(o.text))
                QVERIFY2(o.width >= ReportPainter::textWidth(o.font, value), qPrintable(o.name));
    // Written as this program writes it, so a save in the designer changes only what was changed.
    QFile delivered(QStringLiteral(VEMORA_SOURCE_DIR "/report/") + file);
    // Opened without text mode, so line endings count in the comparison. A delivered template
    // edited by hand can load and still fail here, through different spacing or a version other
    // than the one toJson writes.
    QVERIFY(delivered.open(QIODevice::ReadOnly));
    QCOMPARE(TemplateFile::toJson(*d), delivered.readAll());
}

// The reason is a part of the expected message, not the whole. Each content should carry a single
// fault, otherwise another message may come first.
void tst_TemplateFile::faults_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    // Deliberately left open after the comma: rows append the band list and the closing brace.
    // Used alone, it is the file cut short.
    const QByteArray head = R"({"format": "vemora-report-template", "version": 1, "page": {}, )";
    QTest::newRow("empty file") << QByteArray() << QStringLiteral("已损坏");
    QTest::newRow("cut short") << head << QStringLiteral("已损坏");
    // The explicit length is needed because the first byte is zero; without it the array would end
    // there and repeat the empty file. It counts the eight written bytes and the literal's
    // terminating zero.
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe PK\x03\x04", 9) << QStringLiteral("已损坏");
    QTest::newRow("other JSON") << QByteArray(R"({"bands": []})") << QStringLiteral("不是本程序的报表模板");
    QTest::newRow("a list") << QByteArray("[1, 2]") << QStringLiteral("不是本程序的报表模板");
    // 3 is one above the version toJson writes, and 0 in the next row is one below the oldest
    // accepted, so the two rows hold both ends of the range.
    QTest::newRow("newer version") << QByteArray(R"({"format": "vemora-report-template", "version": 3})")
                                   << QStringLiteral("版本（3）");
    QTest::newRow("version 0") << QByteArray(R"({"format": "vemora-report-template", "version": 0})")
                               << QStringLiteral("版本（0）");
    QTest::newRow("no version") << QByteArray(R"({"format": "vemora-report-template"})")
                                << QStringLiteral("版本");
    QTest::newRow("no page") << QByteArray(
                                    R"({"format": "vemora-report-template", "version": 1, "bands": []})")
                             << QStringLiteral("页面不是对象");
    // The empty page object must pass for the missing band list to be reported, so page members
    // may be left out.
    QTest::newRow("no bands") << QByteArray(
                                     R"({"format": "vemora-report-template", "version": 1, "page": {}})")
                              << QStringLiteral("缺少带区列表");
    // Positions in messages count from 1: the band at index 0 is "第 1 个带区".
    QTest::newRow("unknown band") << head + R"("bands": [{"kind": "middle", "height": 10}]})"
                                  << QStringLiteral("第 1 个带区的“kind”不认识：middle");
    QTest::newRow("band twice") << head + R"("bands": [{"kind": "detail"}, {"kind": "detail"}]})"
                                << QStringLiteral("第 2 个带区重复");
    QTest::newRow("negative width")
        << head + R"("bands": [{"kind": "detail", "objects": [{"kind": "text", "width": -5}]}]})"
        << QStringLiteral("第 1 个带区第 1 个对象的“width”不是允许的整数");
    QTest::newRow("width as text")
        << head + R"("bands": [{"kind": "detail", "objects": [{"kind": "line", "width": "wide"}]}]})"
        << QStringLiteral("“width”不是允许的整数");
    QTest::newRow("unknown object")
        << head + R"("bands": [{"kind": "detail", "objects": [{"kind": "chart"}]}]})"
        << QStringLiteral("“kind”不认识：chart");
    QTest::newRow("unknown symbology")
        << head + R"("bands": [{"kind": "detail", "objects": [{"kind": "barcode", "symbology": "pdf417"}]}]})"
        << QStringLiteral("“symbology”不认识：pdf417");
    // Symbology has no fallback for a barcode: leaving it out is refused just as an unknown name
    // is.
    QTest::newRow("barcode without symbology")
        << head + R"("bands": [{"kind": "detail", "objects": [{"kind": "barcode"}]}]})"
        << QStringLiteral("“symbology”不认识");
    // Spelled out in full because head already fixes version 1 and an empty page.
    QTest::newRow("no columns")
        << QByteArray(R"({"format": "vemora-report-template", "version": 2, "page": {"columns": 0}, "bands": []})")
        << QStringLiteral("“columns”不是允许的整数");
    QTest::newRow("font size zero")
        << head + R"("bands": [{"kind": "detail", "objects": [{"kind": "text", "font": {"size": 0}}]}]})"
        << QStringLiteral("字体的“size”");
    QTest::newRow("object not an object") << head + R"("bands": [{"kind": "detail", "objects": [7]}]})"
                                          << QStringLiteral("第 1 个对象不是对象");
    QTest::newRow("unknown alignment")
        << head + R"("bands": [{"kind": "detail", "objects": [{"kind": "text", "align": "justify"}]}]})"
        << QStringLiteral("“align”不认识：justify");
}

void tst_TemplateFile::faults()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = write(dir, content);
    QVERIFY(!path.isEmpty());
    QString error;
    QVERIFY(!TemplateFile::read(path, &error));
    // The message shows the path with the platform's own separators, so the expected start is
    // converted the same way.
    QVERIFY2(error.startsWith(QStringLiteral("报表文件“%1”").arg(QDir::toNativeSeparators(path))),
             qPrintable(error));
    QVERIFY2(error.contains(reason), qPrintable(error));
}

void tst_TemplateFile::missingFile()
{
    QTemporaryDir dir;
    QString error;
    QVERIFY(!TemplateFile::read(dir.filePath(QStringLiteral("Trans9.txt")), &error));
    // The closing quote in the expected text ties "不存在" directly to the file name.
    QVERIFY2(error.contains(QStringLiteral("Trans9.txt”不存在")), qPrintable(error));
}

void tst_TemplateFile::failedSaveKeepsTheOldFile()
{
    QTemporaryDir dir;
    const QByteArray old = TemplateFile::toJson(ReportDefinition{});
    const QString path = write(dir, old);
    QVERIFY(!path.isEmpty());
    ReportDefinition changed;
    changed.title = QStringLiteral("改过的");
    QString error;
    {
        // The inner block ends the guard's life before the file is read back and saved again.
        const ProtectedFile protectedFile(path);
        if (!protectedFile.isProtected())
            QSKIP("this file system cannot protect a file from this user");
        QVERIFY(!TemplateFile::write(path, changed, &error));
    }
    QVERIFY2(error.contains(QStringLiteral("无法保存")) &&
                 error.contains(QStringLiteral("原来的文件没有改变")),
             qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Compares raw bytes, so even a rewrite with equal meaning would be noticed.
    QCOMPARE(file.readAll(), old);
    // The same definition now saves to the same path, which shows that the earlier refusal came
    // from the protection and not from the content.
    QVERIFY(TemplateFile::write(path, changed, &error));
    QCOMPARE(TemplateFile::read(path, &error)->title, QStringLiteral("改过的"));
}

// Creates the application object before the tests run, which Qt needs for work with fonts. The
// include below brings in the meta-object code, as the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_TemplateFile)
#include "tst_templatefile.moc"
