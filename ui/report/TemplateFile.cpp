/*
 * Turns a report definition into JSON and back, and moves that JSON to and from disk. Writing
 * walks the bands and their objects into nested JSON objects. Reading first checks syntax, format
 * name and version, then pulls the values through one Reader, which keeps the first fault and
 * hands back defaults so that parsing can go on. A definition is returned only if no fault was
 * recorded. The enum tables serve both directions, so a name changed there changes what is written
 * and how existing files are read.
 */
#include "ui/report/TemplateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace report {

namespace {

const QString FormatName = QStringLiteral("vemora-report-template");

// The names written for the enums; files say "detail", not a number that would shift when a kind is added.
const std::pair<BandKind, const char*> bandNames[] = {
    {BandKind::PageHeader, "pageHeader"},
    {BandKind::Detail, "detail"},
    {BandKind::Summary, "summary"},
    {BandKind::PageFooter, "pageFooter"},
};
const std::pair<ObjectKind, const char*> objectNames[] = {
    {ObjectKind::Text, "text"},           {ObjectKind::Field, "field"},     {ObjectKind::Line, "line"},
    {ObjectKind::Rectangle, "rectangle"}, {ObjectKind::Picture, "picture"}, {ObjectKind::Barcode, "barcode"},
};
const std::pair<Symbology, const char*> symbologyNames[] = {
    {Symbology::Ean13, "ean13"}, {Symbology::Ean8, "ean8"}, {Symbology::Code128, "code128"}, {Symbology::QrCode, "qr"}};
// The order matters: the first entry is what a file without align gets, and the first entry of a
// table is also what nameOf falls back to.
const std::pair<Qt::AlignmentFlag, const char*> horizontalNames[] = {
    {Qt::AlignLeft, "left"}, {Qt::AlignHCenter, "center"}, {Qt::AlignRight, "right"}};
const std::pair<Qt::AlignmentFlag, const char*> verticalNames[] = {
    {Qt::AlignTop, "top"}, {Qt::AlignVCenter, "center"}, {Qt::AlignBottom, "bottom"}};

// A value missing from the table is written under the table's first name, so a new enum value
// needs an entry there or it will be read back as something else.
template <typename E, std::size_t N> QString nameOf(const std::pair<E, const char*> (&names)[N], E value)
{
    for (const auto& [v, n] : names)
        if (v == value)
            return QString::fromLatin1(n);
    return QString::fromLatin1(names[0].second);
}

// The match is exact and case-sensitive: "qr" is found, "QR" gives nothing.
template <typename E, std::size_t N>
std::optional<E> valueOf(const std::pair<E, const char*> (&names)[N], const QString& name)
{
    for (const auto& [v, n] : names)
        if (name == QLatin1String(n))
            return v;
    return std::nullopt;
}

// Reduces a set of flags to the one flag the table can name: centre is tested first, then right,
// and anything else, including no horizontal flag, becomes left.
Qt::AlignmentFlag horizontalOf(Qt::Alignment a)
{
    return a & Qt::AlignHCenter ? Qt::AlignHCenter : a & Qt::AlignRight ? Qt::AlignRight : Qt::AlignLeft;
}

Qt::AlignmentFlag verticalOf(Qt::Alignment a)
{
    return a & Qt::AlignTop ? Qt::AlignTop : a & Qt::AlignBottom ? Qt::AlignBottom : Qt::AlignVCenter;
}

QJsonObject objectToJson(const ReportObject& o)
{
    QJsonObject j{{QStringLiteral("kind"), nameOf(objectNames, o.kind)},
                  {QStringLiteral("name"), o.name},
                  {QStringLiteral("left"), o.left},
                  {QStringLiteral("top"), o.top},
                  {QStringLiteral("width"), o.width},
                  {QStringLiteral("height"), o.height}};
    // Lines and rectangles write their pen even at 0; other kinds write it only when set. The
    // reader takes an absent pen as 0, so nothing is lost.
    if (o.kind == ObjectKind::Line || o.kind == ObjectKind::Rectangle || o.penPoints != 0)
        j.insert(QStringLiteral("pen"), o.penPoints);
    // Lines and boxes carry a font too, so that a file gives back exactly what was written.
    j.insert(QStringLiteral("text"), o.text);
    // Left out when empty, like the flags below when false: those are the values the reader gives
    // for absent keys.
    if (!o.format.isEmpty())
        j.insert(QStringLiteral("format"), o.format);
    j.insert(QStringLiteral("font"), QJsonObject{{QStringLiteral("family"), o.font.family},
                                                 {QStringLiteral("size"), o.font.pointSize},
                                                 {QStringLiteral("bold"), o.font.bold},
                                                 {QStringLiteral("italic"), o.font.italic},
                                                 {QStringLiteral("underline"), o.font.underline}});
    j.insert(QStringLiteral("align"), nameOf(horizontalNames, horizontalOf(o.alignment)));
    j.insert(QStringLiteral("valign"), nameOf(verticalNames, verticalOf(o.alignment)));
    if (o.firstPageOnly)
        j.insert(QStringLiteral("firstPageOnly"), true);
    if (o.total)
        j.insert(QStringLiteral("total"), true);
    if (o.kind == ObjectKind::Barcode)
        j.insert(QStringLiteral("symbology"), nameOf(symbologyNames, o.symbology));
    return j;
}

// Reads one JSON object into plain data, collecting the first fault with where it lies.
class Reader
{
public:
    QString fault;

    // An absent key gives the fallback, which isn't checked against the minimum. A present value
    // must be a whole number from minimum to 10,000,000: 12 and 12.0 pass, while 12.5 or the
    // string "12" records a fault.
    int integer(const QJsonObject& o, const char* key, const QString& where, int fallback = 0,
                int minimum = 0)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return fallback;
        const double d = v.toDouble(-1e300);
        if (!v.isDouble() || d != double(qint64(d)) || d < minimum || d > 10'000'000) {
            fail(QStringLiteral("%1的“%2”不是允许的整数").arg(where, QLatin1String(key)));
            return fallback;
        }
        return int(d);
    }

    double number(const QJsonObject& o, const char* key, const QString& where)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return 0;
        if (!v.isDouble() || v.toDouble() < 0 || v.toDouble() > 100) {
            fail(QStringLiteral("%1的“%2”不是允许的数值").arg(where, QLatin1String(key)));
            return 0;
        }
        return v.toDouble();
    }

    // An empty string in the file is kept as it is; the fallback is only for a missing key or a
    // value of another type.
    QString text(const QJsonObject& o, const char* key, const QString& where, const QString& fallback = {})
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return fallback;
        if (!v.isString()) {
            fail(QStringLiteral("%1的“%2”不是文字").arg(where, QLatin1String(key)));
            return fallback;
        }
        return v.toString();
    }

    // Strict about the type: 1 or "true" in quotes is a fault, not a yes.
    bool flag(const QJsonObject& o, const char* key, const QString& where)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return false;
        if (!v.isBool())
            fail(QStringLiteral("%1的“%2”应为 true 或 false").arg(where, QLatin1String(key)));
        return v.toBool();
    }

    // Looks up a name in one of the tables. Unless required, a missing key silently takes the
    // first entry; a required one that is missing goes on to the lookup as an empty string,
    // matches nothing and becomes a fault. After a fault the first entry is returned only so that
    // reading can continue.
    template <typename E, std::size_t N>
    E choice(const std::pair<E, const char*> (&names)[N], const QJsonObject& o, const char* key,
             const QString& where, bool required)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() && !required)
            return names[0].first;
        const std::optional<E> e = valueOf(names, v.toString());
        if (!e) {
            fail(QStringLiteral("%1的“%2”不认识：%3")
                     .arg(where, QLatin1String(key), v.toVariant().toString()));
            return names[0].first;
        }
        return *e;
    }

    // A missing key arrives here as undefined and is a fault too; the empty object returned then
    // gives the callers defaults for its keys.
    QJsonObject object(const QJsonValue& v, const QString& where)
    {
        if (!v.isObject())
            fail(QStringLiteral("%1不是对象").arg(where));
        return v.toObject();
    }

    // Later faults are dropped, since they may only follow from the first.
    void fail(const QString& why)
    {
        if (fault.isEmpty())
            fault = why;
    }

    ReportObject reportObject(const QJsonObject& j, const QString& where)
    {
        ReportObject o;
        o.kind = choice(objectNames, j, "kind", where, true);
        o.name = text(j, "name", where);
        o.left = integer(j, "left", where);
        o.top = integer(j, "top", where);
        o.width = integer(j, "width", where);
        o.height = integer(j, "height", where);
        o.text = text(j, "text", where);
        o.format = text(j, "format", where);
        o.penPoints = number(j, "pen", where);
        o.firstPageOnly = flag(j, "firstPageOnly", where);
        o.total = flag(j, "total", where);
        if (o.kind == ObjectKind::Barcode)
            o.symbology = choice(symbologyNames, j, "symbology", where, true);
        // Without a font object, ReportObject's own defaults stay. Inside it, a missing family or
        // size keeps the default too, while missing flags are read as false.
        if (j.contains(QStringLiteral("font"))) {
            const QString at = where + QStringLiteral("的字体");
            const QJsonObject f = object(j.value(QStringLiteral("font")), at);
            o.font.family = text(f, "family", at, o.font.family);
            o.font.pointSize = integer(f, "size", at, o.font.pointSize, 1);
            o.font.bold = flag(f, "bold", at);
            o.font.italic = flag(f, "italic", at);
            o.font.underline = flag(f, "underline", at);
        }
        // For a missing valign, choice would give top, the first entry of its table, so the key is
        // tested beforehand and its absence means centred.
        o.alignment = choice(horizontalNames, j, "align", where, false) |
                      (j.contains(QStringLiteral("valign")) ? choice(verticalNames, j, "valign", where, true)
                                                            : Qt::AlignVCenter);
        return o;
    }
};

// Both arguments go in with one arg call, so a file name that contains %2 isn't taken for a
// placeholder.
QString withName(const QString& name, const QString& why)
{
    return QStringLiteral("报表文件“%1”%2").arg(QDir::toNativeSeparators(name), why);
}

} // namespace

// Bands and objects are written in the order they have in the definition, and fromJson appends
// them in file order, so the order survives a round trip.
QByteArray TemplateFile::toJson(const ReportDefinition& d)
{
    QJsonArray bands;
    for (const ReportBand& b : d.bands) {
        QJsonArray objects;
        for (const ReportObject& o : b.objects)
            objects.append(objectToJson(o));
        bands.append(QJsonObject{{QStringLiteral("kind"), nameOf(bandNames, b.kind)},
                                 {QStringLiteral("height"), b.height},
                                 {QStringLiteral("objects"), objects}});
    }
    const QJsonObject root{
        {QStringLiteral("format"), FormatName},
        {QStringLiteral("version"), Version},
        {QStringLiteral("title"), d.title},
        {QStringLiteral("page"), QJsonObject{{QStringLiteral("width"), d.pageWidth},
                                             {QStringLiteral("height"), d.pageHeight},
                                             {QStringLiteral("landscape"), d.landscape},
                                             {QStringLiteral("topMargin"), d.topMargin},
                                             {QStringLiteral("bottomMargin"), d.bottomMargin},
                                             {QStringLiteral("columns"), d.columns},
                                             {QStringLiteral("columnWidth"), d.columnWidth}}},
        {QStringLiteral("bands"), bands}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<ReportDefinition> TemplateFile::fromJson(const QByteArray& json, const QString& name,
                                                       QString* error)
{
    const auto failed = [&](const QString& why) {
        if (error)
            *error = withName(name, why);
        return std::nullopt;
    };
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parse);
    if (parse.error != QJsonParseError::NoError)
        return failed(QStringLiteral("已损坏，无法读取（第 %1 个字符处：%2）。")
                          .arg(parse.offset)
                          .arg(parse.errorString()));
    const QJsonObject root = doc.object();
    if (!doc.isObject() || root.value(QStringLiteral("format")).toString() != FormatName)
        return failed(QStringLiteral("不是本程序的报表模板。"));
    // The version must be a whole number from OldestVersion to Version: 1 and 2 pass, while 1.5, 3
    // or a missing version stops here, before the title, page or bands are interpreted.
    const QJsonValue version = root.value(QStringLiteral("version"));
    if (!version.isDouble() || version.toDouble() != double(qint64(version.toDouble())) ||
        version.toDouble() < OldestVersion || version.toDouble() > Version)
        return failed(QStringLiteral("的版本（%1）本程序不认识，请使用新版本的程序打开。")
                          .arg(version.toVariant().toString()));

    Reader r;
    ReportDefinition d;
    d.title = r.text(root, "title", QStringLiteral("报表"));
    const QString pageAt = QStringLiteral("页面");
    const QJsonObject page = r.object(root.value(QStringLiteral("page")), pageAt);
    d.pageWidth = r.integer(page, "width", pageAt, d.pageWidth, 1);
    d.pageHeight = r.integer(page, "height", pageAt, d.pageHeight, 1);
    d.landscape = r.flag(page, "landscape", pageAt);
    d.topMargin = r.integer(page, "topMargin", pageAt);
    d.bottomMargin = r.integer(page, "bottomMargin", pageAt);
    // A file without columns, such as one of version 1, is read as a single-column page.
    d.columns = r.integer(page, "columns", pageAt, 1, 1);
    d.columnWidth = r.integer(page, "columnWidth", pageAt);
    const QJsonValue bands = root.value(QStringLiteral("bands"));
    if (!bands.isArray())
        r.fail(QStringLiteral("缺少带区列表"));
    const QJsonArray bandList = bands.toArray();
    for (qsizetype i = 0; i < bandList.size() && r.fault.isEmpty(); ++i) {
        const QString at = QStringLiteral("第 %1 个带区").arg(i + 1);
        const QJsonObject b = r.object(bandList.at(i), at);
        const BandKind kind = r.choice(bandNames, b, "kind", at, true);
        // A definition read from a file holds at most one band of each kind. An unknown kind comes
        // back as PageHeader and may trip this as well, but the fault already recorded stays.
        if (d.band(kind))
            r.fail(at + QStringLiteral("重复了同类的带区"));
        ReportBand band{kind, r.integer(b, "height", at), {}};
        const QJsonArray objects = b.value(QStringLiteral("objects")).toArray();
        for (qsizetype k = 0; k < objects.size(); ++k) {
            const QString objectAt = at + QStringLiteral("第 %1 个对象").arg(k + 1);
            band.objects.push_back(r.reportObject(r.object(objects.at(k), objectAt), objectAt));
        }
        d.bands.push_back(std::move(band));
    }
    if (!r.fault.isEmpty())
        return failed(QStringLiteral("已损坏：%1。").arg(r.fault));
    return d;
}

std::optional<ReportDefinition> TemplateFile::read(const QString& path, QString* error)
{
    QFile file(path);
    // Existence is looked at only after open has failed, to choose between a message for a missing
    // file and one with the system's reason.
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = withName(path, QFileInfo::exists(path)
                                        ? QStringLiteral("无法打开：%1。").arg(file.errorString())
                                        : QStringLiteral("不存在。"));
        return std::nullopt;
    }
    return fromJson(file.readAll(), path, error);
}

bool TemplateFile::write(const QString& path, const ReportDefinition& definition, QString* error)
{
    QSaveFile file(path);
    const QByteArray json = toJson(definition);
    // QSaveFile writes to a temporary file and replaces the target only in commit. The chain stops
    // at the first failure, including a short write, and without commit the temporary file is
    // discarded, which is what lets the message say that the old file is unchanged.
    if (file.open(QIODevice::WriteOnly) && file.write(json) == json.size() && file.commit())
        return true;
    if (error)
        *error = withName(path, QStringLiteral("无法保存：%1。原来的文件没有改变。").arg(file.errorString()));
    return false;
}

} // namespace report
