/*
 * Checks which colour, gradient effect and connection thickness are returned for built-in, custom
 * and unknown schemes. Every test row starts with new settings on an ini file in its own temporary
 * directory and with a probe that reports a light system theme. Custom values are set through the
 * colour object or written to the current settings, then read back through the lookups. Because
 * settings and probe are global, a test that replaces either relies on the setup before the next
 * row to put it back.
 */
#include <QTemporaryDir>
#include <QtTest>

#include "data/ColorText.h"
#include "settings/Colors.h"
#include "settings/Settings.h"
#include "testmain.h"

namespace {

// The preferences preview overrides the custom colour; Custom and unknown schemes must ask it.
class PreviewColors : public Colors
{
public:
    // The role is ignored, so a result of (1, 2, 3) can only have come through this override.
    QColor customColor(ColorRole) const override { return QColor(1, 2, 3); }
};

} // namespace

class TstColors : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this before every test function and, for tests with data, before every row;
    // cleanup() runs after each in the same way.
    void init();
    void cleanup();

    void builtInColours_data();
    void builtInColours();
    void darkEqualsObsidian();
    void customSchemesAskTheVirtualCustomColour();
    void customColourDefaultsFollowSystemTheme_data();
    void customColourDefaultsFollowSystemTheme();
    void storedCustomColours();
    void gradientAndThickness_data();
    void gradientAndThickness();
    void currentSchemeFromSettings();

private:
    // Held by pointer because each row needs a new directory, while one test object serves them
    // all.
    QTemporaryDir *m_dir = nullptr;
};

void TstColors::init()
{
    m_dir = new QTemporaryDir;
    Settings::setCurrent(new Settings(m_dir->filePath(QStringLiteral("colors.ini"))));
    // A fixed answer keeps the results independent of the theme of the machine that runs the
    // tests.
    setDarkThemeProbe([] { return false; });
}

void TstColors::cleanup()
{
    // An empty function removes the probe, so no lambda from a test stays installed after it.
    setDarkThemeProbe({});
    // Deleting the QTemporaryDir also removes the directory and the ini file inside it.
    delete m_dir;
    m_dir = nullptr;
}

void TstColors::builtInColours_data()
{
    // Schemes and roles are plain integers here, so the rows pin the numeric enum values as well
    // as the colours. Renumbering either enum breaks them.
    QTest::addColumn<int>("scheme");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("expected"); // empty for an invalid colour

    QTest::newRow("modern selection") << 1 << 0 << "";
    QTest::newRow("quartzite selection") << 8 << 0 << "#f6a102";
    QTest::newRow("candy shadow") << 3 << 14 << "";
    QTest::newRow("modern role 15") << 1 << 15 << "";
    QTest::newRow("modern transform box") << 1 << 6 << "#d6eaff";
    QTest::newRow("dark transform box") << 7 << 6 << "#333336";
    QTest::newRow("quartzite note text black") << 8 << 13 << "#000000";
    QTest::newRow("the blues shadow black") << 4 << 14 << "#000000";
    QTest::newRow("sapphire arrow") << 10 << 2 << "#8ca7be";
    QTest::newRow("hotblack input border") << 6 << 4 << "#f4002e";
}

void TstColors::builtInColours()
{
    QFETCH(int, scheme);
    QFETCH(int, role);
    QFETCH(QString, expected);
    Colors colors;
    const QColor color = colors.colorForScheme(enumFromInt<ColorScheme>(scheme), enumFromInt<ColorRole>(role));
    // An invalid colour has to be recognised by isValid(), because its name() reads "#000000", the
    // same as real black.
    if (expected.isEmpty()) {
        QVERIFY(!color.isValid());
    } else {
        // name() gives lower-case #rrggbb without the alpha, so the expected strings are in lower
        // case and opacity is compared separately.
        QCOMPARE(color.name(), expected);
        QCOMPARE(color.alpha(), 255);
    }
}

// The two schemes share their colours but not everything else: the gradient rows below expect 0
// for Dark and 9 for Obsidian.
void TstColors::darkEqualsObsidian()
{
    Colors colors;
    for (int role = 0; role < colorRoleCount; ++role) {
        const ColorRole r = enumFromInt<ColorRole>(role);
        QCOMPARE(colors.colorForScheme(ColorScheme::Dark, r), colors.colorForScheme(ColorScheme::Obsidian, r));
    }
}

void TstColors::customSchemesAskTheVirtualCustomColour()
{
    PreviewColors colors;
    QCOMPARE(colors.colorForScheme(ColorScheme::Custom, ColorRole::Arrow), QColor(1, 2, 3));
    // No scheme has the number 11, so the lookup must treat it as Custom and reach the override as
    // well. The Modern check that follows shows that built-in schemes do not go through it.
    QCOMPARE(colors.colorForScheme(enumFromInt<ColorScheme>(11), ColorRole::Arrow), QColor(1, 2, 3));
    QCOMPARE(colors.colorForScheme(ColorScheme::Modern, ColorRole::Arrow), QColor("#5a5a5a"));
}

void TstColors::customColourDefaultsFollowSystemTheme_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("expected");
    // These are the same values that the built-in table expects for the transform box of Modern
    // and of Dark.
    QTest::newRow("light") << false << "#d6eaff";
    QTest::newRow("dark") << true << "#333336";
}

void TstColors::customColourDefaultsFollowSystemTheme()
{
    QFETCH(bool, dark);
    QFETCH(QString, expected);
    // The flag is captured by value, so the probe does not depend on this function's local
    // variable while it stays installed.
    setDarkThemeProbe([dark] { return dark; });
    Colors colors;
    QCOMPARE(colors.customColor(ColorRole::TransformBox).name(), expected);
}

void TstColors::storedCustomColours()
{
    Colors colors;
    colors.setCustomColor(ColorRole::Background, QColor(9, 8, 7));
    QCOMPARE(colors.customColor(ColorRole::Background), QColor(9, 8, 7));
    // "10" is not a colour. A stored value that cannot be read gives an invalid colour, not the
    // default for the theme.
    Settings::current()->setValue(QStringLiteral("custom_color_arrow"), QStringLiteral("10"));
    // The same Colors object is used on after the current settings are replaced by a new instance
    // on the same file, and Background must still read back as (9, 8, 7).
    Settings::setCurrent(new Settings(m_dir->filePath(QStringLiteral("colors.ini"))));
    QVERIFY(!colors.customColor(ColorRole::Arrow).isValid());
    QCOMPARE(colors.customColor(ColorRole::Background), QColor(9, 8, 7));
}

void TstColors::gradientAndThickness_data()
{
    QTest::addColumn<int>("scheme");
    QTest::addColumn<int>("gradient");
    QTest::addColumn<double>("thickness");
    QTest::newRow("modern") << 1 << 0 << 2.0;
    QTest::newRow("the blues") << 4 << 0 << 4.0;
    QTest::newRow("dark") << 7 << 0 << 4.0;
    QTest::newRow("quartzite") << 8 << 5 << 2.0;
    QTest::newRow("obsidian") << 9 << 9 << 4.0;
    QTest::newRow("sapphire") << 10 << 6 << 4.0;
    QTest::newRow("custom") << 0 << 7 << 3.0;
    QTest::newRow("unknown is custom") << 12 << 7 << 3.0;
}

void TstColors::gradientAndThickness()
{
    QFETCH(int, scheme);
    QFETCH(int, gradient);
    QFETCH(double, thickness);
    Colors colors;
    // The custom values are set for every row, so the built-in rows also prove that they ignore
    // them. 7 and 3.0 are expected only for scheme 0 and for the unknown number 12.
    colors.setCustomGradientEffect(7);
    // The fraction is dropped, not rounded: 3.7 is expected back as 3.0, where rounding would give
    // 4.0.
    colors.setCustomConnectionThickness(3.7);
    QCOMPARE(colors.gradientEffectForScheme(enumFromInt<ColorScheme>(scheme)), gradient);
    QCOMPARE(colors.connectionThicknessForScheme(enumFromInt<ColorScheme>(scheme)), thickness);
    QCOMPARE(Colors::maxGradientEffect(), 10);
}

void TstColors::currentSchemeFromSettings()
{
    Colors colors;
    // No scheme has been stored yet, so this is the background of the default one.
    QCOMPARE(colors.color(ColorRole::Background).name(), QStringLiteral("#fbfbfb"));
    // The Colors object already exists when the scheme changes, so it has to look up the current
    // scheme at each call instead of keeping the one it started with.
    Settings::current()->setColorScheme(ColorScheme::Obsidian);
    QCOMPARE(colors.color(ColorRole::Background).name(), QStringLiteral("#1d1e1e"));
    QCOMPARE(colors.gradientEffect(), 9);
    QCOMPARE(colors.connectionThickness(), 4.0);
    Settings::current()->setColorScheme(ColorScheme::Custom);
    // Truncation reaches zero here: 0.9 becomes 0.0, with no lower limit of 1.
    colors.setCustomConnectionThickness(0.9);
    QCOMPARE(colors.connectionThickness(), 0.0);
}

MIROVANE_TEST_GUILESS_MAIN(TstColors)
#include "tst_colors.moc"
