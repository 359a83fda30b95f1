/*
 * Writes compound files and has an independent reader, Python's olefile, open them again. Each row
 * of readBack builds streams from repeatable bytes, saves them and compares the names, lengths and
 * MD5 sums printed by the script with those noted while adding. The script also checks the tree
 * that orders the names, which a plain listing would not test. The tests of refused names need no
 * reader, but they are skipped with the rest when olefile is absent.
 */
#include "core/proc/CompoundFile.h"

#include "PythonReader.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using StreamSizes = QList<QPair<QString, int>>;

class tst_CompoundFile : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void readBack_data();
    void readBack();
    void refusedNames_data();
    void refusedNames();
};

namespace {

// olefile raises on any structure it finds incorrect, not only on fatal ones.
const QString OleScript = QStringLiteral(R"(
import hashlib, json, sys, olefile
ole = olefile.OleFileIO(sys.argv[1], raise_defects=olefile.DEFECT_INCORRECT)
out = {}
for path in ole.listdir(streams=True, storages=True):
    data = ole.openstream(path).read()
    out['/'.join(path)] = [len(data), hashlib.md5(data).hexdigest()]
# Readers find a stream by searching the root's red-black tree of children, ordered by length, then upper case.
def walk(sid, red_parent):
    if sid == olefile.NOSTREAM:
        return [], 1
    e = ole.direntries[sid]
    red = e.color == 0
    assert not (red and red_parent), 'red child of a red node'
    left, lh = walk(e.sid_left, red)
    right, rh = walk(e.sid_right, red)
    assert lh == rh, 'unequal black heights'
    return left + [e.name] + right, lh + (0 if red else 1)
names, _ = walk(ole.root.sid_child, True)
keys = [(len(n), n.upper()) for n in names]
assert keys == sorted(keys) and len(set(keys)) == len(keys), 'siblings out of order: %r' % names
print(json.dumps(out))
)");

// The same start gives the same bytes on each run, so a failure can be repeated. The array may
// begin uninitialized because the loop writes every byte.
QByteArray bytes(int size, quint32 start)
{
    QByteArray b(size, Qt::Uninitialized);
    QRandomGenerator g(start);
    for (char& c : b)
        c = char(g.bounded(256));
    return b;
}

} // namespace

void tst_CompoundFile::initTestCase()
{
    if (!PythonReader::hasModule(QStringLiteral("olefile")))
        QSKIP("python3-olefile is not installed");
}

void tst_CompoundFile::readBack_data()
{
    QTest::addColumn<StreamSizes>("streams");
    QTest::newRow("small stream in the mini stream") << StreamSizes{{"Book", 100}};
    // Streams below 4096 bytes are kept in 64-byte mini sectors, longer ones and those of exactly
    // 4096 in ordinary 512-byte sectors.
    QTest::newRow("one byte below the cutoff") << StreamSizes{{"Book", 4095}};
    QTest::newRow("at the cutoff in sectors") << StreamSizes{{"Book", 4096}};
    QTest::newRow("empty stream") << StreamSizes{{"Book", 0}};
    // Names of different lengths put the sibling order to the test: zz has to come before Book,
    // because length counts before letters.
    QTest::newRow("mixed sizes and names") << StreamSizes{{"Book", 5000},
                                                          {"a", 10},
                                                          {"Zeta", 3000},
                                                          {"\x05SummaryInformation", 200},
                                                          {QString::fromUtf8("数据"), 70000},
                                                          {"zz", 64}};
    // Each stream takes 63 mini sectors, 4000 / 64 rounded up. The 189 entries of 4 bytes make 756
    // bytes, more than one 512-byte sector holds.
    QTest::newRow("mini FAT over two sectors") << StreamSizes{{"s1", 4000}, {"s2", 4000}, {"s3", 4000}};
    // 109 FAT sectors in the header map about 7 MB; beyond, a chain of DIFAT sectors lists 127 more each.
    QTest::newRow("FAT listed beyond the header") << StreamSizes{{"Book", 8 * 1024 * 1024}, {"tail", 100}};
    // 16 MiB fill 32768 sectors, whose entries need more than 256 FAT sectors. The header and one
    // DIFAT sector list 109 + 127 = 236, so a second one is required.
    QTest::newRow("two DIFAT sectors") << StreamSizes{{"Book", 16 * 1024 * 1024}};
}

void tst_CompoundFile::readBack()
{
    QFETCH(StreamSizes, streams);
    CompoundFile file;
    QJsonObject expected;
    for (qsizetype i = 0; i < streams.size(); ++i) {
        // A different start for each stream keeps their contents apart, so streams swapped in the
        // file would show in the MD5 sums.
        const QByteArray data = bytes(streams[i].second, quint32(i + 1));
        QVERIFY(file.addStream(streams[i].first, data));
        expected[streams[i].first] =
            QJsonArray{data.size(),
                       QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex())};
    }
    QTemporaryDir dir;
    QFile out(dir.filePath("test.ole"));
    QVERIFY(out.open(QIODevice::WriteOnly));
    QVERIFY(file.write(&out));
    // Closing flushes the buffered bytes before another process reads the file.
    out.close();
    QCOMPARE(out.size() % 512, 0);

    QString error;
    const QJsonObject found = PythonReader::run(OleScript, {out.fileName()}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Whole objects are compared, so a missing stream fails the test and so does an extra one.
    QCOMPARE(found, expected);
}

void tst_CompoundFile::refusedNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << "";
    // The name field of a directory entry has 64 bytes of UTF-16, room for 31 characters and the
    // closing zero.
    QTest::newRow("32 characters") << QString(32, u'x');
    QTest::newRow("slash") << "a/b";
    QTest::newRow("colon") << "a:b";
    QTest::newRow("exclamation mark") << "a!";
    QTest::newRow("same name in other case") << "BOOK";
}

void tst_CompoundFile::refusedNames()
{
    QFETCH(QString, name);
    CompoundFile file;
    QVERIFY(file.addStream("Book", "x"));
    QVERIFY(!file.addStream(name, "y"));
    // A refusal must leave the file as it was and still able to take a valid stream, here one with
    // the longest name allowed.
    QCOMPARE(file.streamCount(), 1);
    QVERIFY(file.addStream(QString(31, u'x'), "z"));
}

QTEST_GUILESS_MAIN(tst_CompoundFile)
#include "tst_compoundfile.moc"
