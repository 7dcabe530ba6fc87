/*
 * Table-driven checks for free functions that edit, compare and build file paths. For a slot with
 * a matching _data slot, Qt Test first calls the _data slot to fill a table, then runs the test
 * slot once per row, and QFETCH reads that row's columns by name. Most cases compare strings only.
 * The uniqueFilePath tests also need a temporary directory, and one isSameFilePath check depends
 * on the current directory.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "data/PathUtils.h"
#include "testmain.h"

// Qt Test finds the slots by name, so a table slot must keep its test's name plus _data. Many
// slots share a name with the function they test, and inside the class the member hides the global
// one. The leading :: in the test bodies is therefore required; resolveRelativePath and
// makeRelativePath have no slot of the same name and do without it.
class TstPathUtils : public QObject
{
    Q_OBJECT

private slots:
    void appendDirSeparator_data();
    void appendDirSeparator();
    void fileSuffixLower_data();
    void fileSuffixLower();
    void pathDirectoryPart_data();
    void pathDirectoryPart();
    void normalizeStoredPath_data();
    void normalizeStoredPath();
    void relativePaths_data();
    void relativePaths();
    void rebasePath_data();
    void rebasePath();
    void isSameFilePath();
    void uniqueFilePath();
    void uniqueFilePathKeepsCountingPast99();
    void safePathComponent_data();
    void safePathComponent();
};

void TstPathUtils::appendDirSeparator_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    // An empty path stays empty, since adding a separator would turn it into the root directory.
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("slash") << "/data/"
                           << "/data/";
    // A trailing backslash already counts as a separator, so no slash is added after it.
    QTest::newRow("backslash") << "C:\\data\\"
                               << "C:\\data\\";
    QTest::newRow("missing") << "/data"
                             << "/data/";
}

void TstPathUtils::appendDirSeparator()
{
    // The function edits its argument in place, so the fetched local is both the input and the
    // value compared afterwards.
    QFETCH(QString, path);
    QFETCH(QString, expected);
    ::appendDirSeparator(path);
    QCOMPARE(path, expected);
}

void TstPathUtils::fileSuffixLower_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    // Two rules in one row: the trailing space is dropped and the capitals are lowered, so "CSV "
    // gives "csv".
    QTest::newRow("capitals and space") << "/a/Report.CSV "
                                        << "csv";
    QTest::newRow("last suffix") << "/a/archive.tar.gz"
                                 << "gz";
    // The only dot belongs to the folder, so the suffix is empty rather than "old/file".
    QTest::newRow("dot in folder") << "/dir.old/file"
                                   << "";
    QTest::newRow("none") << "README"
                          << "";
}

void TstPathUtils::fileSuffixLower()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(::fileSuffixLower(path), expected);
}

void TstPathUtils::pathDirectoryPart_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("windows") << "C:\\data\\in.csv"
                             << "C:\\data\\";
    QTest::newRow("native") << "/data/in.csv"
                            << "/data/";
    // Without a separator the whole input comes back, not an empty string, so a caller can't
    // assume the result names a directory.
    QTest::newRow("no separator") << "in.csv"
                                  << "in.csv";
    QTest::newRow("ends with separator") << "/data/"
                                         << "/data/";
}

void TstPathUtils::pathDirectoryPart()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(::pathDirectoryPart(path), expected);
}

void TstPathUtils::normalizeStoredPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("relative backslashes") << "data\\in.csv"
                                          << "data/in.csv";
    // Backslashes become slashes only in the relative row above; a drive letter or a leading
    // double backslash keeps the path as it is.
    QTest::newRow("drive letter kept") << "C:\\data\\in.csv"
                                       << "C:\\data\\in.csv";
    QTest::newRow("network kept") << "\\\\server\\share\\in.csv"
                                  << "\\\\server\\share\\in.csv";
    QTest::newRow("native unchanged") << "/data/in.csv"
                                      << "/data/in.csv";
}

void TstPathUtils::normalizeStoredPath()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(::normalizeStoredPath(path), expected);
}

void TstPathUtils::relativePaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("resolved");
    QTest::addColumn<QString>("relative");

    QTest::newRow("parent step") << "../in.csv"
                                 << "/docs/project"
                                 << "/docs/in.csv"
                                 << "../in.csv";
    // An absolute path ignores the base when resolved, but is still rewritten when made relative:
    // from /docs, one step up and down into data gives ../data/in.csv.
    QTest::newRow("absolute stays") << "/data/in.csv"
                                    << "/docs"
                                    << "/data/in.csv"
                                    << "../data/in.csv";
    // A relative base can't anchor anything, so the result is in.csv and not docs/in.csv.
    QTest::newRow("relative base") << "in.csv"
                                   << "docs"
                                   << "in.csv"
                                   << "in.csv";
    QTest::newRow("empty base") << "in.csv"
                                << ""
                                << "in.csv"
                                << "in.csv";
    // An empty path stays empty instead of resolving to the base folder itself.
    QTest::newRow("empty path") << ""
                                << "/docs"
                                << ""
                                << "";
    // Outside Windows, Qt sees a drive-letter path as relative, so plain joining would give
    // /docs/D:\x.csv.
    QTest::newRow("drive letter left alone") << "D:\\x.csv"
                                             << "/docs"
                                             << "D:\\x.csv"
                                             << "D:\\x.csv";
}

void TstPathUtils::relativePaths()
{
    QFETCH(QString, path);
    QFETCH(QString, base);
    QFETCH(QString, resolved);
    QFETCH(QString, relative);
    // Both functions get the original path; the second check is not a round trip through the
    // resolved value.
    QCOMPARE(resolveRelativePath(path, base), resolved);
    QCOMPARE(makeRelativePath(path, base), relative);
}

void TstPathUtils::rebasePath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("oldBase");
    QTest::addColumn<QString>("newBase");
    QTest::addColumn<QString>("expected");
    QTest::newRow("moved") << "/old/data/in.csv"
                           << "/old"
                           << "/new"
                           << "/new/data/in.csv";
    // The file lies outside the old base, yet still moves: relative to /old/docs it is
    // ../other/in.csv, which from /new/docs leads to /new/other/in.csv.
    QTest::newRow("beside the base") << "/old/other/in.csv"
                                     << "/old/docs"
                                     << "/new/docs"
                                     << "/new/other/in.csv";
    QTest::newRow("network") << "\\\\server\\share\\in.csv"
                             << "/old"
                             << "/new"
                             << "\\\\server\\share\\in.csv";
    // The slash spelling of a network path also starts like an absolute local path, so it must be
    // recognised before any rebasing.
    QTest::newRow("network slashes") << "//server/share/in.csv"
                                     << "/old"
                                     << "/new"
                                     << "//server/share/in.csv";
    QTest::newRow("empty") << ""
                           << "/old"
                           << "/new"
                           << "";
    QTest::newRow("empty base") << "/old/in.csv"
                                << ""
                                << "/new"
                                << "/old/in.csv";
}

void TstPathUtils::rebasePath()
{
    QFETCH(QString, path);
    QFETCH(QString, oldBase);
    QFETCH(QString, newBase);
    QFETCH(QString, expected);
    QCOMPARE(::rebasePath(path, oldBase, newBase), expected);
}

void TstPathUtils::isSameFilePath()
{
    // The ".." is resolved in the text, so neither path has to exist. The next check expects names
    // differing only in case to count as different files.
    QVERIFY(::isSameFilePath("/a/b/../c.csv", "/a/c.csv"));
    QVERIFY(!::isSameFilePath("/a/C.csv", "/a/c.csv"));
    QVERIFY(::isSameFilePath("x.csv", QDir::current().filePath("x.csv")));
}

void TstPathUtils::uniqueFilePath()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QCOMPARE(::uniqueFilePath(dir.path(), "out", "csv"), dir.path() + "/out.csv");
    // An empty file on disk is enough to make out.csv occupied for the next call.
    QFile existing(dir.filePath("out.csv"));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();
    // out.csv is taken on disk and out1.csv only through the list, so out2.csv is next. The listed
    // path goes through a sub folder that was never created, so it matches only if paths are
    // cleaned before comparing.
    QCOMPARE(::uniqueFilePath(dir.path(), "out", "csv", {dir.path() + "/sub/../out1.csv"}),
             dir.path() + "/out2.csv");
    // The directory's trailing slash isn't doubled, and an empty suffix adds no dot.
    QCOMPARE(::uniqueFilePath(dir.path() + "/", "notes", ""), dir.path() + "/notes");
}

void TstPathUtils::uniqueFilePathKeepsCountingPast99()
{
    QTemporaryDir dir;
    // Nothing is created on disk here; the list alone blocks out.csv and out1.csv to out99.csv,
    // which leaves out100.csv as the first free name.
    QStringList taken{dir.filePath("out.csv")};
    for (int i = 1; i <= 99; ++i)
        taken.append(dir.filePath(QStringLiteral("out%1.csv").arg(i)));
    // Returning the taken plain name would let the caller overwrite it.
    QCOMPARE(::uniqueFilePath(dir.path(), "out", "csv", taken), dir.filePath("out100.csv"));
}

void TstPathUtils::safePathComponent_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "Sheet 1"
                           << "Sheet 1";
    QTest::newRow("separators") << "a/b\\c:d"
                                << "a_b_c_d";
    // Left as it is, ".." would step out of the parent folder when used as a path component. Each
    // dot is replaced, while the single dot in v1.2 stays.
    QTest::newRow("parent") << ".."
                            << "__";
    QTest::newRow("single dot kept") << "v1.2"
                                     << "v1.2";
    QTest::newRow("control") << QString("a\nb") << "a_b";
}

void TstPathUtils::safePathComponent()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QCOMPARE(::safePathComponent(value), expected);
}

// Because the Q_OBJECT class is defined in a .cpp file, its generated moc code has to be included
// here, after the class definition.
MIROVANE_TEST_GUILESS_MAIN(TstPathUtils)
#include "tst_pathutils.moc"
