/*
 * Lists the values of each chart option and turns them into display texts, file extensions and Qt
 * page sizes. Nothing here keeps state; the answers depend on the arguments alone, except for
 * defaultPageSize, which asks the locale. Where a switch has a fallback enumerator, that case
 * breaks out to the closing return, which also serves integers that match no enumerator. Such
 * integers can occur because documents store the number and it is read back unchanged. A new
 * enumerator needs its list extended as well as its switch.
 */
#include "settings/ChartOptions.h"

#include <QLocale>

QList<ChartType> chartTypes(bool withNone)
{
    // 9 is one more than Donut, the last type, so a type added after it needs a higher number
    // here.
    QList<ChartType> list = enumValuesUpTo<ChartType>(9);
    // Dropping the first entry removes None only because None has the lowest value, 0, and so
    // heads the list.
    if (!withNone)
        list.removeFirst();
    return list;
}

QString chartTypeName(ChartType type)
{
    switch (type) {
    case ChartType::None: break;
    case ChartType::Scatter: return QStringLiteral("Scatter");
    case ChartType::Line: return QStringLiteral("Line");
    case ChartType::SmoothLine: return QStringLiteral("Smooth Line");
    case ChartType::Area: return QStringLiteral("Area");
    case ChartType::VerticalBar: return QStringLiteral("Vertical Bar");
    case ChartType::HorizontalBar: return QStringLiteral("Horizontal Bar");
    case ChartType::Pie: return QStringLiteral("Pie");
    case ChartType::Donut: return QStringLiteral("Donut");
    }
    return QStringLiteral("<None selected>");
}

bool chartTypeHasAxes(ChartType type)
{
    // Tested by exclusion: an unknown value such as 9 counts as having axes, and so would a new
    // type until it is named here.
    return type != ChartType::None && type != ChartType::Pie && type != ChartType::Donut;
}

bool isLineChart(ChartType type)
{
    return type == ChartType::Line || type == ChartType::SmoothLine;
}

bool isAreaChart(ChartType type)
{
    return type == ChartType::Area;
}

QList<ChartLayout> chartLayouts(ChartType type)
{
    const int value = static_cast<int>(type);
    // The range 2 to 6 runs from Line to HorizontalBar, so this test depends on the numbering of
    // ChartType. Area (4) gets three layouts, while Scatter (1), Pie (7) and Donut (8) get two.
    const bool stackable = value == 0 || (value >= 2 && value <= 6);
    if (stackable)
        return {ChartLayout::Grouped, ChartLayout::Faceted, ChartLayout::Stacked};
    return {ChartLayout::Grouped, ChartLayout::Faceted};
}

QString chartLayoutName(ChartLayout layout)
{
    switch (layout) {
    case ChartLayout::Grouped: break;
    case ChartLayout::Faceted: return QStringLiteral("Faceted");
    case ChartLayout::Stacked: return QStringLiteral("Stacked");
    }
    return QStringLiteral("Grouped");
}

QList<XAxisAs> xAxisAsValues()
{
    return enumValuesUpTo<XAxisAs>(3);
}

QString xAxisAsName(XAxisAs value)
{
    switch (value) {
    case XAxisAs::Automatic: break;
    case XAxisAs::Numeric: return QStringLiteral("Numeric");
    case XAxisAs::Text: return QStringLiteral("Text");
    }
    return QStringLiteral("Automatic");
}

QList<AxisScale> axisScales()
{
    // Written out because the order differs from the stored numbers: Log2 stands third but has the
    // value 3, and Log10 stands fourth with the value 2. A position in this list must therefore
    // not be taken for the enum value.
    return {AxisScale::Linear, AxisScale::LogE, AxisScale::Log2, AxisScale::Log10};
}

QString axisScaleName(AxisScale scale)
{
    switch (scale) {
    case AxisScale::Linear: break;
    case AxisScale::LogE: return QStringLiteral("Log e");
    case AxisScale::Log10: return QStringLiteral("Log 10");
    case AxisScale::Log2: return QStringLiteral("Log 2");
    }
    return QStringLiteral("Linear");
}

QList<AxisTitleMode> chartTitleOptions()
{
    return enumValuesUpTo<AxisTitleMode>(3);
}

QString chartTitleOptionName(AxisTitleMode mode)
{
    switch (mode) {
    case AxisTitleMode::Automatic: break;
    case AxisTitleMode::Custom: return QStringLiteral("Custom");
    case AxisTitleMode::Hidden: return QStringLiteral("Hidden");
    }
    return QStringLiteral("Automatic");
}

QList<ChartRangeOption> chartRangeOptions()
{
    return {ChartRangeOption::Automatic, ChartRangeOption::Custom};
}

QString chartRangeOptionName(ChartRangeOption option)
{
    // The cast works because both enums number Automatic 0 and Custom 1; renumbering either one
    // alone would give wrong names.
    return autoCustomName(static_cast<AutoCustomChoice>(option));
}

QList<AutoCustomChoice> autoCustomChoices()
{
    return {AutoCustomChoice::Automatic, AutoCustomChoice::Custom};
}

QString autoCustomName(AutoCustomChoice choice)
{
    return choice == AutoCustomChoice::Custom ? QStringLiteral("Custom") : QStringLiteral("Automatic");
}

QList<ChartLegendPosition> chartLegendPositions()
{
    return enumValuesUpTo<ChartLegendPosition>(6);
}

QString chartLegendPositionName(ChartLegendPosition position)
{
    switch (position) {
    case ChartLegendPosition::Automatic: break;
    case ChartLegendPosition::Bottom: return QStringLiteral("Bottom");
    case ChartLegendPosition::Left: return QStringLiteral("Left");
    case ChartLegendPosition::Top: return QStringLiteral("Top");
    case ChartLegendPosition::Right: return QStringLiteral("Right");
    case ChartLegendPosition::Hidden: return QStringLiteral("Hidden");
    }
    return QStringLiteral("Automatic");
}

QList<ChartTheme> chartThemes()
{
    return enumValuesUpTo<ChartTheme>(7);
}

QString chartThemeName(ChartTheme theme)
{
    switch (theme) {
    case ChartTheme::Light: break;
    case ChartTheme::NaturalColorSystem: return QStringLiteral("Natural Color System");
    case ChartTheme::IceBlue: return QStringLiteral("Ice Blue");
    case ChartTheme::DarkBlue: return QStringLiteral("Dark Blue");
    case ChartTheme::Green: return QStringLiteral("Green");
    case ChartTheme::Brown: return QStringLiteral("Brown");
    case ChartTheme::Dark: return QStringLiteral("Dark");
    }
    return QStringLiteral("Light");
}

QList<NumberFormatLetter> numberFormatLetters()
{
    return enumValuesUpTo<NumberFormatLetter>(7);
}

QString numberFormatLetterName(NumberFormatLetter letter)
{
    switch (letter) {
    case NumberFormatLetter::Automatic: break;
    // The letter texts are also what axisLabelFormat puts into its result, so a more descriptive
    // wording here would break the format.
    case NumberFormatLetter::e: return QStringLiteral("e");
    case NumberFormatLetter::E: return QStringLiteral("E");
    case NumberFormatLetter::f: return QStringLiteral("f");
    case NumberFormatLetter::g: return QStringLiteral("g");
    case NumberFormatLetter::G: return QStringLiteral("G");
    case NumberFormatLetter::i: return QStringLiteral("i");
    }
    return QStringLiteral("Automatic");
}

QString axisLabelFormat(NumberFormatLetter letter, int precision)
{
    // The first arg fills %1 and the second %2, while the leading "%." stays because no digit
    // follows its percent sign. With letter E and precision 3 the text goes from "%.%1%2" to
    // "%.3%2" to "%.3E". Automatic would put its whole name in place of the letter.
    return QStringLiteral("%.%1%2").arg(precision).arg(numberFormatLetterName(letter));
}

QList<ImageType> imageTypes()
{
    return enumValuesUpTo<ImageType>(3);
}

QString imageTypeName(ImageType type)
{
    switch (type) {
    case ImageType::Png: return QStringLiteral("PNG");
    case ImageType::Jpeg: return QStringLiteral("JPEG");
    case ImageType::Pdf: return QStringLiteral("PDF");
    }
    // Reached only by a number outside the enum. No image type serves as a fallback, so the empty
    // text tells the caller that the value is unknown.
    return QString();
}

QString imageTypeExtension(ImageType type)
{
    switch (type) {
    case ImageType::Png: return QStringLiteral("png");
    case ImageType::Jpeg: return QStringLiteral("jpg");
    case ImageType::Pdf: return QStringLiteral("pdf");
    }
    return QString();
}

int imageTypeFromExtension(const QString &extension)
{
    QString wanted = extension.toLower();
    // imageTypeExtension gives only "jpg" for JPEG, so without this step the longer spelling would
    // match nothing. "JPEG" becomes "jpeg", then "jpg", and the result is 1.
    if (wanted == QLatin1String("jpeg"))
        wanted = QStringLiteral("jpg");
    for (ImageType type : imageTypes()) {
        if (imageTypeExtension(type).toLower() == wanted)
            return static_cast<int>(type);
    }
    // 9 lies outside ImageType (0 to 2), so it has to be checked for before the result is used as
    // a type. A leading dot is not removed, so ".png" ends here too, as does an empty extension.
    return 9;
}

QList<PageSize> pageSizes()
{
    return enumValuesUpTo<PageSize>(11);
}

QString pageSizeName(PageSize size)
{
    switch (size) {
    case PageSize::A0: break;
    case PageSize::A1: return QStringLiteral("A1");
    case PageSize::A2: return QStringLiteral("A2");
    case PageSize::A3: return QStringLiteral("A3");
    case PageSize::A4: return QStringLiteral("A4");
    case PageSize::A5: return QStringLiteral("A5");
    case PageSize::A6: return QStringLiteral("A6");
    case PageSize::Ledger: return QStringLiteral("Ledger");
    case PageSize::Legal: return QStringLiteral("Legal");
    case PageSize::Letter: return QStringLiteral("Letter");
    case PageSize::Tabloid: return QStringLiteral("Tabloid");
    }
    return QStringLiteral("A0");
}

QPageSize toQPageSize(PageSize size)
{
    switch (size) {
    case PageSize::A0: return QPageSize(QPageSize::A0);
    case PageSize::A1: return QPageSize(QPageSize::A1);
    case PageSize::A2: return QPageSize(QPageSize::A2);
    case PageSize::A3: return QPageSize(QPageSize::A3);
    // A4 breaks out because it is the fallback for unknown numbers here, not A0 as in
    // pageSizeName.
    case PageSize::A4: break;
    case PageSize::A5: return QPageSize(QPageSize::A5);
    case PageSize::A6: return QPageSize(QPageSize::A6);
    case PageSize::Ledger: return QPageSize(QPageSize::Ledger);
    case PageSize::Legal: return QPageSize(QPageSize::Legal);
    case PageSize::Letter: return QPageSize(QPageSize::Letter);
    case PageSize::Tabloid: return QPageSize(QPageSize::Tabloid);
    }
    return QPageSize(QPageSize::A4);
}

PageSize defaultPageSize()
{
    // A default-constructed QLocale is the application's default locale, which is the system's
    // unless QLocale::setDefault has changed it. It is read at each call, and every country other
    // than the United States gets A4.
    return QLocale().country() == QLocale::UnitedStates ? PageSize::Letter : PageSize::A4;
}

QList<PageOrientation> pageOrientations()
{
    return {PageOrientation::Portrait, PageOrientation::Landscape};
}

QString pageOrientationName(PageOrientation orientation)
{
    return orientation == PageOrientation::Landscape ? QStringLiteral("Landscape") : QStringLiteral("Portrait");
}
