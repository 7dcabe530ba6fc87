/*
 * Checks the icons built into the resources against the map that lists them, and against the
 * source code that names them. The map is parsed once, before the other tests; its entries supply
 * the rows of the two size tests, and the names in its themed set serve the last test, which
 * searches the sources for image names. Themed icons are loaded through the theme helpers, the
 * others by plain resource path.
 */
#include "testmain.h"

#include <QDirIterator>
#include <QFile>
#include <QIcon>
#include <QPixmap>
#include <QRegularExpression>
#include <QSet>

#include "widgets/InterfaceHelpers.h"
#include "settings/Settings.h"
#include "transform/Transform.h"
#include "transform/TransformRegistry.h"
#include "transforms/AllTransforms.h"

namespace {

// The size is in layout units, not file pixels: an "@2x" image has twice as many pixels each way.
struct MapEntry {
    QString set;
    QString name;
    QSize size;
};

// The build renders exactly what the map lists; the test reads the same file.
QList<MapEntry> readIconMap(const QString &path)
{
    QList<MapEntry> entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return entries;
    // A # starts a comment at the beginning of a line or after a blank; inside a word it is kept.
    static const QRegularExpression comment(QStringLiteral("(^|\\s)#.*$"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    while (!file.atEnd()) {
        QString line = QString::fromUtf8(file.readLine());
        line.remove(comment);
        const QStringList fields = line.split(blanks, Qt::SkipEmptyParts);
        // Drops blank and comment lines, and those with fewer than four fields; the fourth field
        // is required but not read here.
        if (fields.size() < 4)
            continue;
        // A size of "16" becomes 16 by 16, and "24x16" becomes 24 by 16.
        const QStringList size = fields.at(2).split(QLatin1Char('x'));
        const int width = size.first().toInt();
        entries.append({fields.at(0), fields.at(1), QSize(width, size.size() > 1 ? size.at(1).toInt() : width)});
    }
    return entries;
}

QString iconMapPath()
{
    return QFINDTESTDATA("../../resources/icons.map");
}

int ratioOf(const QString &name)
{
    return name.endsWith(QLatin1String("@2x.png")) ? 2 : 1;
}

} // namespace

class TstIcons : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void themedIconsLoadAtTheirSize_data();
    void themedIconsLoadAtTheirSize();
    void unthemedImagesLoadAtTheirSize_data();
    void unthemedImagesLoadAtTheirSize();
    void mergeKindPicturesExist();
    void everyImageNamedInTheCodeExists();

private:
    // Both are filled in initTestCase(), which Qt Test runs before the _data() functions that read
    // the entries.
    QList<MapEntry> m_entries;
    QSet<QString> m_themedNames;
};

void TstIcons::initTestCase()
{
    QVERIFY2(!iconMapPath().isEmpty(), "resources/icons.map not found");
    m_entries = readIconMap(iconMapPath());
    // readIconMap() gives an empty list if the file cannot be opened; without this check the
    // data-driven tests would then have no rows to check.
    QVERIFY(m_entries.size() > 50);
    for (const MapEntry &entry : qAsConst(m_entries)) {
        if (entry.set == QLatin1String("themed"))
            m_themedNames.insert(entry.name);
    }
}

void TstIcons::themedIconsLoadAtTheirSize_data()
{
    QTest::addColumn<int>("theme");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    for (const MapEntry &entry : qAsConst(m_entries)) {
        if (entry.set != QLatin1String("themed"))
            continue;
        QTest::addRow("light %s", qPrintable(entry.name)) << int(UiTheme::Light) << entry.name << entry.size;
        QTest::addRow("dark %s", qPrintable(entry.name)) << int(UiTheme::Dark) << entry.name << entry.size;
    }
}

void TstIcons::themedIconsLoadAtTheirSize()
{
    QFETCH(int, theme);
    QFETCH(QString, name);
    QFETCH(QSize, size);
    // Set first, because the helpers below look up the theme when they are called.
    Settings::current()->setUiTheme(UiTheme(theme));
    const QString folder = theme == int(UiTheme::Dark) ? QStringLiteral("dark") : QStringLiteral("light");
    QCOMPARE(themedIconPath(name), QStringLiteral(":/icons/%1/%2").arg(folder, name));

    const QPixmap pixmap = themedPixmap(name);
    QVERIFY2(!pixmap.isNull(), qPrintable(themedIconPath(name)));
    // "@2x" must be read as a pixel ratio, or the icon shows twice as large.
    QCOMPARE(pixmap.devicePixelRatio(), qreal(ratioOf(name)));
    // A 32 pixel image with a ratio of 2 must come out as 16.
    QCOMPARE(pixmap.size() / pixmap.devicePixelRatio(), size);

    const QIcon icon = themedIcon(name);
    QVERIFY(!icon.isNull());
    QVERIFY(!icon.pixmap(size).isNull());
    if (theme == int(UiTheme::Dark))
        QVERIFY(!icon.pixmap(size, QIcon::Disabled).isNull());
}

void TstIcons::unthemedImagesLoadAtTheirSize_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    for (const MapEntry &entry : qAsConst(m_entries)) {
        if (entry.set == QLatin1String("themed"))
            continue;
        // Outside the themed set, the set name is the resource folder.
        const QString path = QStringLiteral(":/%1/%2").arg(entry.set, entry.name);
        QTest::addRow("%s", qPrintable(path)) << path << entry.size;
    }
}

void TstIcons::unthemedImagesLoadAtTheirSize()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    const QPixmap pixmap(path);
    QVERIFY2(!pixmap.isNull(), qPrintable(path));
    QCOMPARE(pixmap.size() / pixmap.devicePixelRatio(), size);
}

void TstIcons::mergeKindPicturesExist()
{
    const TransformRegistry registry = allTransformKinds();
    QStringList pictured;
    for (const auto &prototype : registry.prototypes()) {
        // Kinds without an icon are allowed; the exact list at the end catches one that loses its
        // icon or gains one.
        if (prototype->iconName().isEmpty())
            continue;
        pictured << prototype->typeName();
        const QString path = QStringLiteral(":/images/") + prototype->iconName();
        QVERIFY2(!QPixmap(path).isNull(), qPrintable(path));
        // The help text has to name the same resource in single quotes, so that it shows the
        // picture just checked.
        QVERIFY(prototype->helpHtml().contains(QStringLiteral("'%1'").arg(path)));
    }
    // Sorted so that the order of the registry does not matter.
    pictured.sort();
    QCOMPARE(pictured, QStringList({"Cross", "Join", "Stack"}));
}

// A name typed in the code but missing from the map gives an empty icon at run time and nothing else:
// every .png the sources name must be a themed icon or an existing resource.
void TstIcons::everyImageNamedInTheCodeExists()
{
    const QString sources = QFINDTESTDATA("../../src");
    QVERIFY(!sources.isEmpty());
    static const QRegularExpression literal(QStringLiteral("\"([^\"\\s]+\\.png)\""));
    // The main window's actions name their icons by base name, the last text of each ActionSpec.
    static const QRegularExpression actionIcon(QStringLiteral("\"([a-z0-9_+-]+)\"\\}\\);"));
    QStringList missing;
    // Counts the names examined, so that the end of the test can tell a scan with nothing missing
    // from one whose patterns matched nothing.
    int found = 0;
    QDirIterator files(sources, {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.ui")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QRegularExpressionMatchIterator matches = literal.globalMatch(text);
        while (matches.hasNext()) {
            const QString name = matches.next().captured(1);
            if (name.startsWith(QLatin1Char('@')))
                continue; // a suffix put after a base name
            ++found;
            // A bare name is a themed icon, or one of the pictures that transform kinds name.
            const bool exists = name.startsWith(QLatin1Char(':'))
                                    ? QFile::exists(name)
                                    : m_themedNames.contains(name) || QFile::exists(QStringLiteral(":/images/") + name);
            if (!exists)
                missing << QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), name);
        }
        // The second pattern would match other quoted words followed by "});", so it is applied
        // just to files that mention ActionSpec.
        if (!text.contains(QLatin1String("ActionSpec")))
            continue;
        matches = actionIcon.globalMatch(text);
        while (matches.hasNext()) {
            const QString name = matches.next().captured(1) + QLatin1String("@2x.png");
            ++found;
            if (!m_themedNames.contains(name))
                missing << QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), name);
        }
    }
    QVERIFY(found > 0);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
}

MIROVANE_TEST_MAIN(TstIcons)
#include "tst_icons.moc"
