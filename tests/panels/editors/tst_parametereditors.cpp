/*
 * Checks small option editors, one Parameter each, against three things: what they show, what they
 * write back, and how many undo steps and change signals that takes. A test creates its Parameter
 * before the editor that gets a pointer to it, so the editor is destroyed first. An UndoRecorder,
 * where used, comes before both and sees snapshots from construction onwards. OptionInScene
 * supplies the scene whose optionChanged signal a QSignalSpy counts. Tests of column options use a
 * TestNode as the source and set its status to decide whether its columns are on offer.
 */
#include "testmain.h"
#include "widgets/UndoRecorder.h"
#include "OptionInScene.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QSignalSpy>

#include "graph/UndoScope.h"
#include "panels/ParameterWidgetFactory.h"
#include "panels/editors/ParameterWidget.h"
#include "panels/editors/ScalarParameterWidgets.h"
#include "panels/editors/SingleColumnFilteredParameterWidget.h"
#include "transform/Parameter.h"
#include "transform/TestNode.h"
#include "widgets/ColumnComboBox.h"
#include "widgets/HighlightEmptyLineEdit.h"

#include <memory>

namespace {

// With these three columns a column list has four entries, the "none" entry at 0 and the columns
// at 1 to 3, which the column tests count on.
Dataset threeColumns()
{
    return makeDataset({QStringLiteral("Name"), QStringLiteral("Amount"), QStringLiteral("City")},
                       {{QStringLiteral("Ann"), QStringLiteral("3"), QStringLiteral("Oslo")}});
}

// Pixels of the warning colour anywhere on the widget, its viewport included.
int warningPixels(QWidget *widget)
{
    // grab() renders the widget with its children, so a frame drawn on a child is counted too. The
    // comparison is exact: a pixel blended with the background does not count, which is why
    // callers test for more than zero or for zero instead of a fixed number.
    const QImage image = widget->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == QColor(0xfc, 0x33, 0x00) ? 1 : 0;
    }
    return count;
}

// Names the one requirement a data row switches on in its parameter. Nothing leaves all four flags
// off, which shows whether an editor warns by itself.
enum class Requires { Nothing, Text, NonZero, Choice, Entries };

} // namespace

// addColumn and QFETCH pass values through Qt's meta-type system, which has to know the enum. The
// macro specialises a Qt template and so must stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Requires)

// The option editors of one control: what they show of a stored value, and that every user change
// (and only a change) is one undo step written into the option.
class TstParameterEditors : public QObject
{
    Q_OBJECT

private slots:
    void userChangeIsOneUndoStep_data();
    void userChangeIsOneUndoStep();
    void changeInsideOpenStepTakesNoSnapshot();
    void buildingAndRefillingEmitNothing_data();
    void buildingAndRefillingEmitNothing();
    void valueSetFromCodeCommits();
    void missingInputWearsWarningFrame_data();
    void missingInputWearsWarningFrame();
    void checkedBoolWearsWarningColourWhenAsked();

    void charEditorShowsValue_data();
    void charEditorShowsValue();
    void charEditorOtherCommitsTypedCharacter();
    void intStepAndSpecialText_data();
    void intStepAndSpecialText();
    void selectionKeepsUnknownTextUntilPicked();
    void selectionWithoutOptions();
    void secretTextUsesPasswordEcho();
    void invalidDateShowsYear2000();
    void germanPicksGermanyInOneStep();
    void labelNeverCommits();

    void singleColumnListsSourceColumns();
    void singleColumnWithoutProcessedSourceOffersOnlyNone();
    void pendingValueIsNeitherShownNorOverwritten();
};

// The undo hint is built from the label, not from the key. Without a label the hint is empty, but
// the change must still take one snapshot, so the expected list holds one empty string rather than
// nothing.
void TstParameterEditors::userChangeIsOneUndoStep_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("hint");
    QTest::newRow("labelled") << QStringLiteral("Case sensitive") << QStringLiteral("'Case sensitive' change");
    QTest::newRow("no label") << QString() << QString();
}

void TstParameterEditors::userChangeIsOneUndoStep()
{
    QFETCH(QString, label);
    QFETCH(QString, hint);
    UndoRecorder undo;
    Parameter parameter(ParameterKind::Bool, QStringLiteral("Case_Sensitive"), label, QVariant(false));
    OptionInScene owner(parameter);
    BoolParameterWidget editor(nullptr, &parameter);
    QSignalSpy changed(owner.scene(), &GraphScene::optionChanged);
    editor.resize(200, 30);
    editor.show();
    // The click needs a window that is really on screen. Its point, 8 pixels from the left edge at
    // half height, is meant for the check box, and the fixed size set above keeps it inside the
    // widget.
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QTest::mouseClick(&editor, Qt::LeftButton, Qt::NoModifier, QPoint(8, editor.height() / 2));
    QCOMPARE(parameter.boolValue(), true);
    QCOMPARE(undo.snapshots, QStringList{hint});
    // The step must be closed as well as opened, or later changes would join it.
    QCOMPARE(undo.finishes, 1);
    QCOMPARE(changed.count(), 1);
    // The signal carries the new value as its second argument.
    QCOMPARE(changed.at(0).at(1).toBool(), true);
}

// A change made while another undo step is open joins that step. The editor still writes 6 to the
// option, but the only snapshot is the outer one, and the single finish() below must be enough to
// close the scope, so the editor may not leave a step of its own open.
void TstParameterEditors::changeInsideOpenStepTakesNoSnapshot()
{
    UndoRecorder undo;
    Parameter parameter(ParameterKind::Int, QStringLiteral("Count"), QStringLiteral("Count"), 5);
    IntParameterWidget editor(nullptr, &parameter);
    UndoScope::start(QStringLiteral("outer"));
    editor.stepUp();
    QCOMPARE(parameter.intValue(), 6);
    QCOMPARE(undo.snapshots, QStringList{QStringLiteral("outer")});
    UndoScope::finish();
    QVERIFY(!UndoScope::isOpen());
}

// The kind travels as an int, which needs no meta-type declaration. Stored values are chosen away
// from a widget's initial state, such as "b" as the second choice or 75 in the number field, so a
// refill that fell back to a default would be noticed.
void TstParameterEditors::buildingAndRefillingEmitNothing_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("options");
    const QVariant none;
    QTest::newRow("bool") << int(ParameterKind::Bool) << QVariant(true) << none;
    QTest::newRow("selection") << int(ParameterKind::Selection) << QVariant(QStringLiteral("b"))
                               << QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b")});
    QTest::newRow("text") << int(ParameterKind::Text) << QVariant(QStringLiteral("abc")) << none;
    QTest::newRow("int") << int(ParameterKind::Int) << QVariant(75) << none;
    QTest::newRow("char") << int(ParameterKind::Char) << QVariant(QChar(QLatin1Char('x'))) << none;
    QTest::newRow("real") << int(ParameterKind::Real) << QVariant(2.5) << none;
    QTest::newRow("long text") << int(ParameterKind::LongText) << QVariant(QStringLiteral("a\nb")) << none;
    QTest::newRow("date") << int(ParameterKind::Date) << QVariant(QDate(2024, 5, 6)) << none;
    QTest::newRow("locale") << int(ParameterKind::Locale) << QVariant(QLocale(QLocale::French, QLocale::Canada))
                            << none;
}

void TstParameterEditors::buildingAndRefillingEmitNothing()
{
    QFETCH(int, kind);
    QFETCH(QVariant, value);
    QFETCH(QVariant, options);
    UndoRecorder undo;
    Parameter parameter(ParameterKind(kind), QStringLiteral("key"), QStringLiteral("Label"), value, options);
    OptionInScene owner(parameter);
    // Read back from the parameter instead of taken from the data row, so the later comparisons
    // use the form in which the parameter holds it.
    const QVariant stored = parameter.value();
    std::unique_ptr<QWidget> editor;
    switch (ParameterKind(kind)) {
    case ParameterKind::Bool:
        editor.reset(new BoolParameterWidget(nullptr, &parameter));
        break;
    case ParameterKind::Selection:
        editor.reset(new SelectionParameterWidget(nullptr, &parameter));
        break;
    case ParameterKind::Text:
        editor.reset(new TextParameterWidget(nullptr, &parameter));
        break;
    case ParameterKind::Int:
        editor.reset(new IntParameterWidget(nullptr, &parameter));
        break;
    case ParameterKind::Char:
        editor.reset(new CharParameterWidget(nullptr, &parameter));
        break;
    case ParameterKind::Real:
        editor.reset(new RealParameterWidget(nullptr, &parameter));
        break;
    case ParameterKind::LongText:
        editor.reset(new LongTextParameterWidget(nullptr, &parameter));
        break;
    case ParameterKind::Date:
        editor.reset(new DateParameterWidget(nullptr, &parameter));
        break;
    // Locale is the one kind in the data without a case of its own. A row for a further kind needs
    // its own case above, or it would be given the locale editor.
    default:
        editor.reset(new LocaleParameterWidget(nullptr, &parameter));
        break;
    }
    // The pointer is a plain QWidget, so reaching the ParameterWidget side takes a dynamic cast;
    // it gives null for an editor that does not implement that interface, which the next check
    // reports.
    auto *interface = dynamic_cast<ParameterWidget *>(editor.get());
    QVERIFY(interface);
    QCOMPARE(interface->parameterKey(), QStringLiteral("key"));
    QCOMPARE(interface->value(), stored);
    // The spy starts after construction and counts the signals of the refill, while the undo
    // recorder has been listening since before the editor was built.
    QSignalSpy changed(owner.scene(), &GraphScene::optionChanged);
    interface->updateFromParameter();
    QCOMPARE(changed.count(), 0);
    QVERIFY(undo.snapshots.isEmpty());
    QCOMPARE(parameter.value(), stored);
}

// A value set by a call to setValue() is treated like one typed by the user: 1.0 becomes 7.5 in
// the option, with one labelled snapshot and one signal. Code that only wants to show a stored
// value has to use updateFromParameter() instead, which commits nothing.
void TstParameterEditors::valueSetFromCodeCommits()
{
    UndoRecorder undo;
    Parameter parameter(ParameterKind::Real, QStringLiteral("Factor"), QStringLiteral("Factor"), QVariant(1.0));
    OptionInScene owner(parameter);
    RealParameterWidget editor(nullptr, &parameter);
    QSignalSpy changed(owner.scene(), &GraphScene::optionChanged);
    editor.setValue(7.5);
    QCOMPARE(parameter.realValue(), 7.5);
    QCOMPARE(undo.snapshots, QStringList{QStringLiteral("'Factor' change")});
    QCOMPARE(changed.count(), 1);
}

void TstParameterEditors::missingInputWearsWarningFrame_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("options");
    QTest::addColumn<Requires>("requires");
    QTest::addColumn<bool>("framed");
    const QVariant none;
    // The first entry acts as "nothing chosen yet". It is framed under Requires::Choice and counts
    // as an ordinary value otherwise, as the third row below shows.
    const QVariant choices(QStringList{QStringLiteral("<Choose>"), QStringLiteral("b")});
    const int text = int(ParameterKind::Text);
    const int longText = int(ParameterKind::LongText);
    QTest::newRow("selection, first entry") << int(ParameterKind::Selection) << QVariant(QStringLiteral("<Choose>"))
                                            << choices << Requires::Choice << true;
    QTest::newRow("selection, chosen") << int(ParameterKind::Selection) << QVariant(QStringLiteral("b")) << choices
                                       << Requires::Choice << false;
    QTest::newRow("selection, first entry free") << int(ParameterKind::Selection)
                                                 << QVariant(QStringLiteral("<Choose>")) << choices
                                                 << Requires::Nothing << false;
    QTest::newRow("text, empty") << text << QVariant(QString()) << none << Requires::Text << true;
    QTest::newRow("text, given") << text << QVariant(QStringLiteral("x")) << none << Requires::Text << false;
    QTest::newRow("text, empty allowed") << text << QVariant(QString()) << none << Requires::Nothing << false;
    QTest::newRow("int, zero") << int(ParameterKind::Int) << QVariant(0) << none << Requires::NonZero << true;
    QTest::newRow("int, three") << int(ParameterKind::Int) << QVariant(3) << none << Requires::NonZero << false;
    QTest::newRow("long text, empty") << longText << QVariant(QString()) << none << Requires::Text << true;
    QTest::newRow("long text, given") << longText << QVariant(QStringLiteral("x")) << none << Requires::Text << false;
    // A new filter starts with one term to fill in.
    QTest::newRow("filter terms, one") << int(ParameterKind::FilterTerms) << none << none << Requires::Nothing << false;
    // An empty list of replace terms is framed with no requirement set, unlike the sort levels
    // below, where an empty list is framed only when entries are required.
    QTest::newRow("replace terms, none") << int(ParameterKind::ReplaceTerms) << none << none << Requires::Nothing
                                         << true;
    QTest::newRow("sort levels, none") << int(ParameterKind::SortColumns) << none << none << Requires::Entries << true;
    QTest::newRow("sort levels, none allowed") << int(ParameterKind::SortColumns) << none << none
                                               << Requires::Nothing << false;
}

// A required input that is missing frames the editor (a view on its viewport) while it is enabled,
// and only then.
void TstParameterEditors::missingInputWearsWarningFrame()
{
    QFETCH(int, kind);
    QFETCH(QVariant, value);
    QFETCH(QVariant, options);
    QFETCH(Requires, requires);
    QFETCH(bool, framed);
    TestNode node(threeColumns());
    std::unique_ptr<Parameter> parameter;
    // Column kinds are built on a source node and take neither value nor options, so those two
    // fields of the row are ignored for them. The column rows therefore test a freshly made
    // option.
    if (isColumnParameterKind(ParameterKind(kind)))
        parameter.reset(new Parameter(ParameterKind(kind), QStringLiteral("key"), QStringLiteral("Label"), &node));
    else
        parameter.reset(new Parameter(ParameterKind(kind), QStringLiteral("key"), QStringLiteral("Label"), value, options));
    // The flags are set before the editor is created, so it finds its requirement in place from
    // the start. At most one of the four is true in a row.
    parameter->setTextRequired(requires == Requires::Text);
    parameter->setNonZeroRequired(requires == Requires::NonZero);
    parameter->setChoiceRequired(requires == Requires::Choice);
    parameter->setEntriesRequired(requires == Requires::Entries);
    QWidget panel;
    // The panel becomes the parent and deletes the editor. It is declared after the node and the
    // parameter, so it goes before the objects the editor refers to.
    QWidget *editor = createParameterWidget(&panel, parameter.get(), {});
    QVERIFY(editor);
    dynamic_cast<ParameterWidget *>(editor)->updateFromParameter();
    panel.resize(400, 300);
    // The panel has no layout that would size its child, so the editor gets its size directly.
    editor->resize(400, 300);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QCOMPARE(warningPixels(editor) > 0, framed);
    // A disabled editor cannot be filled in, so the frame must vanish even in the rows that
    // expected one.
    editor->setEnabled(false);
    QCOMPARE(warningPixels(editor), 0);
}

// An option whose checked state deserves a second look (deleting, say) colours its label while
// checked and enabled; other options never do.
void TstParameterEditors::checkedBoolWearsWarningColourWhenAsked()
{
    UndoRecorder undo;
    Parameter parameter(ParameterKind::Bool, QStringLiteral("Delete"), QStringLiteral("Delete"), QVariant(true));
    parameter.setHighlightWhenChecked(true);
    BoolParameterWidget editor(nullptr, &parameter);
    // Every style sheet check in this test follows a grab(), which renders the widget without
    // showing it, so the sheet is read after a paint. Without the grab the check could see the
    // state before the last change.
    editor.grab();
    QCOMPARE(editor.styleSheet(), QStringLiteral("BoolParameterWidget{ color: #fc3300; }"));
    editor.setChecked(false);
    editor.grab();
    QCOMPARE(editor.styleSheet(), QString());
    editor.setChecked(true);
    // Checked again but disabled: both conditions are needed for the colour, so the sheet must be
    // empty.
    editor.setEnabled(false);
    editor.grab();
    QCOMPARE(editor.styleSheet(), QString());

    Parameter plain(ParameterKind::Bool, QStringLiteral("Keep"), QStringLiteral("Keep"), QVariant(true));
    BoolParameterWidget plainEditor(nullptr, &plain);
    plainEditor.grab();
    QCOMPARE(plainEditor.styleSheet(), QString());
}

// A zero and a space have entries of their own, and the extra field is hidden for them although it
// still holds the character. Any other character goes to "<Other>" with the field shown. The null
// character also lands there, but with an empty field.
void TstParameterEditors::charEditorShowsValue_data()
{
    QTest::addColumn<QChar>("value");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<bool>("fieldShown");
    QTest::addColumn<QString>("field");
    QTest::newRow("zero") << QChar(QLatin1Char('0')) << QStringLiteral("Zeros") << false << QStringLiteral("0");
    QTest::newRow("space") << QChar(QLatin1Char(' ')) << QStringLiteral("Spaces") << false << QStringLiteral(" ");
    QTest::newRow("other") << QChar(QLatin1Char('x')) << QStringLiteral("<Other>") << true << QStringLiteral("x");
    QTest::newRow("null") << QChar() << QStringLiteral("<Other>") << true << QString();
}

void TstParameterEditors::charEditorShowsValue()
{
    QFETCH(QChar, value);
    QFETCH(QString, choice);
    QFETCH(bool, fieldShown);
    QFETCH(QString, field);
    Parameter parameter(ParameterKind::Char, QStringLiteral("Pad"), QStringLiteral("Pad"), QVariant(value));
    CharParameterWidget editor(nullptr, &parameter);
    // isVisible() is false for a child while its window is not shown, so without show() the rows
    // expecting a visible field would fail.
    editor.show();
    QCOMPARE(editor.comboBox()->currentText(), choice);
    QCOMPARE(editor.charEdit()->isVisible(), fieldShown);
    QCOMPARE(editor.charEdit()->text(), field);
    QCOMPARE(editor.value().toChar(), value);
    // The null character's empty field is framed: the user still has to give one.
    QVERIFY(editor.charEdit()->highlightEmpty());
}

void TstParameterEditors::charEditorOtherCommitsTypedCharacter()
{
    UndoRecorder undo;
    Parameter parameter(ParameterKind::Char, QStringLiteral("Pad"), QStringLiteral("Pad"),
                        QVariant(QChar(QLatin1Char('0'))));
    CharParameterWidget editor(nullptr, &parameter);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    // Index 2 is "<Other>". Choosing it only reveals the field; the option and the editor's value
    // both stay at the zero until something is typed.
    editor.comboBox()->setCurrentIndex(2);
    QVERIFY(editor.charEdit()->isVisible());
    QCOMPARE(parameter.charValue(), QChar(QLatin1Char('0')));
    QCOMPARE(parameter.charValue(), editor.value().toChar());
    QTest::keyClick(editor.charEdit(), Qt::Key_Q, Qt::NoModifier);
    QTest::keyClick(editor.charEdit(), Qt::Key_R, Qt::NoModifier);
    // The field holds a single character, so typing r replaces the q instead of following it. Both
    // letters were committed on the way, one after the other.
    QCOMPARE(editor.charEdit()->text(), QStringLiteral("r"));
    QCOMPARE(parameter.charValue(), QChar(QLatin1Char('r')));
    // "<Other>" kept the zero, which is no edit; each typed character is one.
    QCOMPARE(undo.snapshots.size(), 2);
}

// The step depends on the stored value: 49 still steps by 1, while 50 and above step by 10. The
// first two rows sit on either side of that limit.
void TstParameterEditors::intStepAndSpecialText_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("step");
    QTest::newRow("49") << 49 << 1;
    QTest::newRow("50") << 50 << 10;
    QTest::newRow("75") << 75 << 10;
}

void TstParameterEditors::intStepAndSpecialText()
{
    QFETCH(int, value);
    QFETCH(int, step);
    Parameter parameter(ParameterKind::Int, QStringLiteral("Width"), QStringLiteral("Width"), value);
    parameter.setSpecialValueText(QStringLiteral("Guess"));
    IntParameterWidget editor(nullptr, &parameter);
    QCOMPARE(editor.singleStep(), step);
    // At 0 the editor shows the special text instead of the number, as a Qt spin box does at its
    // minimum. Going from 75 to 0 also crosses the step limit of 50, which makes the step check
    // below meaningful.
    editor.setValue(0);
    QCOMPARE(editor.text(), QStringLiteral("Guess"));
    // The step was chosen at construction and stays.
    QCOMPARE(editor.singleStep(), step);
}

void TstParameterEditors::selectionKeepsUnknownTextUntilPicked()
{
    UndoRecorder undo;
    const QStringList options{QStringLiteral("<select>"), QStringLiteral("Upper"), QStringLiteral("Lower")};
    Parameter parameter(ParameterKind::Selection, QStringLiteral("Case"), QStringLiteral("Case"),
                        QVariant(QStringLiteral("Title")), QVariant(options));
    SelectionParameterWidget editor(nullptr, &parameter);
    // "Title" is not among the options, so the list falls back to its first entry. That is display
    // only: the option keeps "Title" until the user picks an entry, and the one snapshot counted
    // at the end belongs to that pick.
    QCOMPARE(editor.currentIndex(), 0);
    QCOMPARE(parameter.stringValue(), QStringLiteral("Title"));
    editor.setCurrentIndex(2);
    QCOMPARE(parameter.stringValue(), QStringLiteral("Lower"));
    QCOMPARE(undo.snapshots.size(), 1);
}

// With an empty list nothing can be current, so the index is -1 and the editor reports an empty
// string, not the stored "x". A caller must not take the editor's value for the stored one here.
void TstParameterEditors::selectionWithoutOptions()
{
    Parameter parameter(ParameterKind::Selection, QStringLiteral("Case"), QStringLiteral("Case"),
                        QVariant(QStringLiteral("x")), QVariant(QStringList()));
    SelectionParameterWidget editor(nullptr, &parameter);
    QCOMPARE(editor.count(), 0);
    QCOMPARE(editor.currentIndex(), -1);
    QCOMPARE(editor.value().toString(), QString());
}

// The secret flag is set before the editor is built. The second option leaves it off and must show
// its text as usual.
void TstParameterEditors::secretTextUsesPasswordEcho()
{
    Parameter secret(ParameterKind::Text, QStringLiteral("Key"), QStringLiteral("Key"), QVariant(QStringLiteral("s")));
    secret.setSecret(true);
    TextParameterWidget hidden(nullptr, &secret);
    QCOMPARE(hidden.echoMode(), QLineEdit::Password);
    Parameter plain(ParameterKind::Text, QStringLiteral("Name"), QStringLiteral("Name"), QVariant(QStringLiteral("s")));
    TextParameterWidget shown(nullptr, &plain);
    QCOMPARE(shown.echoMode(), QLineEdit::Normal);
}

void TstParameterEditors::invalidDateShowsYear2000()
{
    UndoRecorder undo;
    Parameter parameter(ParameterKind::Date, QStringLiteral("From"), QStringLiteral("From"),
                        QVariant(QStringLiteral("no date")));
    DateParameterWidget editor(nullptr, &parameter);
    QCOMPARE(editor.date(), QDate(2000, 1, 1));
    QVERIFY(undo.snapshots.isEmpty());
    editor.setDate(QDate(2001, 2, 3));
    QCOMPARE(parameter.dateValue(), QDate(2001, 2, 3));
}

void TstParameterEditors::germanPicksGermanyInOneStep()
{
    UndoRecorder undo;
    Parameter parameter(ParameterKind::Locale, QStringLiteral("Locale"), QStringLiteral("Locale"),
                        QVariant(QLocale(QLocale::English, QLocale::UnitedStates)));
    OptionInScene owner(parameter);
    LocaleParameterWidget editor(nullptr, &parameter);
    QSignalSpy changed(owner.scene(), &GraphScene::optionChanged);
    QCOMPARE(editor.languageCombo()->currentText(), QLocale::languageToString(QLocale::English));
    QCOMPARE(editor.countryCombo()->currentText(), QLocale::countryToString(QLocale::UnitedStates));
    // Entries are looked up by QLocale's own name for the language, so the test does not depend on
    // the order of the combo.
    editor.languageCombo()->setCurrentIndex(
        editor.languageCombo()->findText(QLocale::languageToString(QLocale::German)));
    QCOMPARE(parameter.localeValue().language(), QLocale::German);
    // Picking German moves the country from the United States to Germany as well. Two parts of the
    // value change, but they must reach the option together, as one snapshot and one signal; a
    // separate commit from the country combo would make it two.
    QCOMPARE(parameter.localeValue().country(), QLocale::Germany);
    QCOMPARE(undo.snapshots.size(), 1);
    QCOMPARE(changed.count(), 1);
    editor.countryCombo()->setCurrentIndex(
        editor.countryCombo()->findText(QLocale::countryToString(QLocale::Austria)));
    // The country can still be changed afterwards, here to Austria, and that is a second step of
    // its own.
    QCOMPARE(parameter.localeValue().country(), QLocale::Austria);
    QCOMPARE(undo.snapshots.size(), 2);
}

// The label shows the stored value, not the option's label, which is empty here, and value() gives
// the same text back.
void TstParameterEditors::labelNeverCommits()
{
    Parameter parameter(ParameterKind::Label, QStringLiteral("Note"), QString(), QVariant(QStringLiteral("Read me")));
    LabelParameterWidget editor(nullptr, &parameter);
    QCOMPARE(editor.text(), QStringLiteral("Read me"));
    QCOMPARE(editor.value().toString(), QStringLiteral("Read me"));
}

void TstParameterEditors::singleColumnListsSourceColumns()
{
    UndoRecorder undo;
    TestNode node(threeColumns());
    Parameter parameter(ParameterKind::Column, QStringLiteral("Column"), QStringLiteral("Column"), &node);
    // Column numbers start at 1, since 0 means none, so 2 is Amount. The editor uses the same
    // numbering for its entries, which is why its index is expected to be 2 as well.
    parameter.setValue(parameter.columnVariantForNumber(2));
    SingleColumnFilteredParameterWidget editor(nullptr, &parameter);
    QCOMPARE(editor.count(), 4);
    QCOMPARE(editor.itemText(0), QStringLiteral("<None selected>"));
    QCOMPARE(editor.currentIndex(), 2);
    QVERIFY(undo.snapshots.isEmpty());
    QVERIFY(editor.comboBox()->isEnabled());
    editor.setCurrentIndexOrFirst(3);
    QCOMPARE(parameter.columnNumber(), 3);
    QCOMPARE(undo.snapshots, QStringList{QStringLiteral("'Column' change")});
    // An index the list no longer has falls back to the "none" entry.
    editor.setCurrentIndexOrFirst(9);
    // The fallback is written to the option too: the stored column goes from 3 to 0, so a stale
    // index clears the choice instead of keeping the old one.
    QCOMPARE(parameter.columnNumber(), 0);
}

// While the source needs updating its columns are not offered, so the editor has just the "none"
// entry and reports a null column.
void TstParameterEditors::singleColumnWithoutProcessedSourceOffersOnlyNone()
{
    UndoRecorder undo;
    TestNode node(threeColumns());
    Parameter parameter(ParameterKind::Column, QStringLiteral("Column"), QStringLiteral("Column"), &node);
    parameter.setValue(parameter.columnVariantForNumber(2));
    node.setStatus(DataNode::NeedsUpdating);
    SingleColumnFilteredParameterWidget editor(nullptr, &parameter);
    QCOMPARE(editor.count(), 1);
    QCOMPARE(editor.itemText(0), QStringLiteral("<None selected>"));
    QVERIFY(ColumnId::fromVariant(editor.value()).isNull());
    // Choosing could only write "none" over the stored column.
    QVERIFY(!editor.comboBox()->isEnabled());
    // Enabling the editor from outside must not bring the combo back, because the source still has
    // no columns to offer.
    editor.setEnabled(true);
    QVERIFY(!editor.comboBox()->isEnabled());
    // A source in the Error state does offer its columns, unlike one that needs updating. The
    // editor learns of the new status through updateFromParameter(), and neither the shrinking nor
    // the refilling of the list may count as an edit.
    node.setStatus(DataNode::Error);
    editor.updateFromParameter();
    QCOMPARE(editor.count(), 4);
    QVERIFY(editor.comboBox()->isEnabled());
    QVERIFY(undo.snapshots.isEmpty());
}

// A pending value is text that waits until the source's columns can be offered. Until then the
// editor may neither resolve it nor replace it: commitValue() returns false, and the text "3"
// stays as it was.
void TstParameterEditors::pendingValueIsNeitherShownNorOverwritten()
{
    UndoRecorder undo;
    TestNode node(threeColumns());
    node.setStatus(DataNode::NeedsUpdating);
    Parameter parameter(ParameterKind::Column, QStringLiteral("Column"), QStringLiteral("Column"), &node);
    parameter.setPending(QStringLiteral("3"), 1000);
    SingleColumnFilteredParameterWidget editor(nullptr, &parameter);
    QVERIFY(parameter.hasPending());
    QVERIFY(!editor.comboBox()->isEnabled());
    QVERIFY(!editor.commitValue());
    QVERIFY(parameter.hasPending());
    QCOMPARE(parameter.pendingText(), QStringLiteral("3"));
    QVERIFY(undo.snapshots.isEmpty());

    node.setStatus(DataNode::UpToDate);
    // With the source up to date, this call resolves the waiting text: "3" becomes column 3, the
    // entry at index 3, and the parameter is no longer pending. Changing the status alone is not
    // enough in this test, as the editor is refreshed by hand.
    editor.updateFromParameter();
    QVERIFY(!parameter.hasPending());
    QCOMPARE(editor.currentIndex(), 3);
    QVERIFY(editor.comboBox()->isEnabled());
}

MIROVANE_TEST_MAIN(TstParameterEditors)
#include "tst_parametereditors.moc"
