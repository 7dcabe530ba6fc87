#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QtTest>

// A home of the test's own: HOME, the XDG folders (settings, data, cache, state, runtime) and
// TMPDIR point into a temporary folder that goes when the test ends. What a test does then stays
// out of the user's own files: a save dialog accepted at the folder it proposes, the native
// settings store, recovery copies, the program the test starts (it inherits the environment), and
// the temporary folders it makes. Made before the application object, which reads them.
class TestHome
{
public:
    TestHome()
    {
        const QDir home(m_folder.path());
        qputenv("HOME", QFile::encodeName(home.path()));
        const char *const folders[][2] = {{"XDG_CONFIG_HOME", ".config"},
                                          {"XDG_DATA_HOME", ".local/share"},
                                          {"XDG_CACHE_HOME", ".cache"},
                                          {"XDG_STATE_HOME", ".local/state"},
                                          {"XDG_RUNTIME_DIR", "runtime"}};
        for (const auto &folder : folders) {
            const QString path = home.filePath(QString::fromLatin1(folder[1]));
            home.mkpath(path);
            qputenv(folder[0], QFile::encodeName(path));
        }
        // Temporary folders too: a settings store that outlives its folder writes it again when
        // it goes, and so leaves it inside the home rather than in the machine's own.
        const QString temporary = home.filePath(QStringLiteral("tmp"));
        home.mkpath(temporary);
        qputenv("TMPDIR", QFile::encodeName(temporary));
        // Qt refuses a runtime folder that others may read.
        QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QString path() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
};

// Test mains fix the hash seed as the program does, so that a failure seen once can be seen again,
// and give the test a home of its own.
#define MIROVANE_TEST_MAIN_IMPL(AppClass, TestObject)                                              \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        qSetGlobalQHashSeed(0);                                                                    \
        TestHome home;                                                                             \
        AppClass app(argc, argv);                                                                  \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }

#define MIROVANE_TEST_MAIN(TestObject) MIROVANE_TEST_MAIN_IMPL(QApplication, TestObject)
#define MIROVANE_TEST_GUILESS_MAIN(TestObject) MIROVANE_TEST_MAIN_IMPL(QCoreApplication, TestObject)

// A test of the program's own application (the test includes app/Application.h).
#define MIROVANE_PROGRAM_TEST_MAIN(TestObject) MIROVANE_TEST_MAIN_IMPL(Application, TestObject)
