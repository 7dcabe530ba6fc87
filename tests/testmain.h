#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QtTest>

// Test mains fix the hash seed as the program does, so that a failure seen once can be seen again.
#define MIROVANE_TEST_MAIN_IMPL(AppClass, TestObject)                                              \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        qSetGlobalQHashSeed(0);                                                                    \
        /* Recovery copies of the windows a test makes stay out of the user's own state folder. */ \
        QTemporaryDir stateHome;                                                                   \
        qputenv("XDG_STATE_HOME", QFile::encodeName(stateHome.path()));                            \
        AppClass app(argc, argv);                                                                  \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }

#define MIROVANE_TEST_MAIN(TestObject) MIROVANE_TEST_MAIN_IMPL(QApplication, TestObject)
#define MIROVANE_TEST_GUILESS_MAIN(TestObject) MIROVANE_TEST_MAIN_IMPL(QCoreApplication, TestObject)

// A test of the program's own application (the test includes app/Application.h): its native settings
// store and recovery copies go to folders of the run, not the user's.
#define MIROVANE_PROGRAM_TEST_MAIN(TestObject)                                                     \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        qSetGlobalQHashSeed(0);                                                                    \
        QTemporaryDir configHome;                                                                  \
        QTemporaryDir stateHome;                                                                   \
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.path()));                          \
        qputenv("XDG_STATE_HOME", QFile::encodeName(stateHome.path()));                            \
        Application app(argc, argv);                                                               \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
