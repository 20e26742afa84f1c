// What assistive technology finds in the four windows, read through Qt's
// accessibility interfaces as the screen-reader bridge reads them: each
// window's role and name, every control's role, name, description (a
// tooltip where there is no description of its own) and actions, and the
// cell under each surface's keyboard cursor.

#include "KeyboardDriver.h"
#include "zoom/ZoomDriver.h"
#include "Caric.h"
#include "Salva.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QComboBox>
#include <QRegularExpression>
#include <QtTest>
#include <memory>

Q_DECLARE_METATYPE(QAccessible::Role)

class AccessibilityTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ZoomDriver> d;

    // The window with this caption, opened as a user opens it: the zoom window
    // with a right click on (90, 90) after Config, the dialogs with their buttons.
    QWidget *open(const QString &caption)
    {
        if (caption == QLatin1String("Ondrel"))
            return d->main.get();
        if (caption == QLatin1String("Espansione")) {
            d->openAt(90, 90);
            return d->zoom();
        }
        QTest::mouseClick(d->mainButton(caption == QLatin1String("Load") ? "Carica" : "Memo"), Qt::LeftButton);
        return caption == QLatin1String("Load") ? static_cast<QWidget *>(d->main->loadDialog())
                                                : d->main->saveDialog();
    }

    static QAccessibleInterface *accessible(QWidget *widget)
    {
        return QAccessible::queryAccessibleInterface(widget);
    }

    // Every control of a window a user can reach or read.
    static QList<QWidget *> controls(QWidget *window)
    {
        QList<QWidget *> found;
        for (QWidget *w : window->findChildren<QWidget *>()) {
            if (w->window() != window || !w->isVisibleTo(window))
                continue;
            if (qobject_cast<QAbstractButton *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QLineEdit *>(w)
                || qobject_cast<ArrowImage *>(w) || qobject_cast<Surface *>(w)
                || (qobject_cast<QAbstractItemView *>(w) && !qobject_cast<QComboBox *>(w->parentWidget())))
                found << w;
        }
        return found;
    }

private slots:
    void init()
    {
        d = std::make_unique<ZoomDriver>();
        QVERIFY(d->start());
    }
    void cleanup() { d.reset(); }

    // One row a control ("" is the window itself): the role, the name exactly,
    // a pattern the description must match, and the actions it must offer.
    void controlsAreNamedAndExplained_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QAccessible::Role>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QStringList>("actions");
        const QStringList press{QAccessibleActionInterface::pressAction()};
        const QStringList none;
        auto row = [](const char *window, const char *control, QAccessible::Role role, const char *name,
                      const char *description, const QStringList &actions) {
            QTest::addRow("%s %s", window, *control ? control : "window")
                << window << control << role << name << description << actions;
        };
        using A = QAccessible;
        row("Ondrel", "", A::Window, "Ondrel", "", none);
        row("Ondrel", "Sfondo", A::Canvas, "Universe", "^181 x 181 cells, cyclic: the edges wrap around", none);
        row("Ondrel", "Start", A::Button, "Start", "run.*Shortcut: F5", press);
        row("Ondrel", "Fine", A::Button, "Stop", "Shortcut: Esc", none);  // disabled: no action
        row("Ondrel", "Passo", A::Button, "Step", "one generation.*Shortcut: F6", press);
        row("Ondrel", "Configura", A::Button, "Config", "Tab to it, then Space", press);
        row("Ondrel", "Cancella", A::Button, "Clear", "kills every cell.*Shortcut: Ctrl\\+L", press);
        row("Ondrel", "Memo", A::Button, "Save", "a \\.lif file, the program's own format.*Shortcut: Ctrl\\+S", press);
        row("Ondrel", "Carica", A::Button, "Load",
            "\\.lif, \\.rle or \\.cells, or one of them compressed with gzip \\(Life 1\\.05 and 1\\.06, RLE, "
            "plaintext\\); a kept session.*mode and count.*Shortcut: Ctrl\\+O",
            press);
        row("Ondrel", "Esci", A::Button, "Exit", "ends the program.*Shortcut: Ctrl\\+Q", press);
        row("Ondrel", "Bordo0", A::RadioButton, "Ciclico", "cyclic.*the edges wrap around", none);
        row("Ondrel", "Bordo1", A::RadioButton, "Aperto", "open.*a dead frame", none);
        row("Ondrel", "Ascissa", A::EditableText, "Ascissa", "column", none);
        row("Ondrel", "Ordinata", A::EditableText, "Ordinata", "row", none);
        row("Ondrel", "Cellule", A::EditableText, "Cellule", "live cells", none);
        row("Ondrel", "Iterazioni", A::EditableText, "Iterazioni", "generations", none);

        row("Espansione", "", A::Dialog, "Espansione", "the magnified editor", none);
        row("Espansione", "Sfondo", A::Canvas, "Square", "^25 x 25 squares, each a cell of the universe", none);
        row("Espansione", "FlipH", A::Button, "Flip O", "mirrors the square left-right", press);
        row("Espansione", "FlipV", A::Button, "Flip V", "mirrors the square top-bottom", press);
        row("Espansione", "Copia", A::Button, "Copia", "copy.*copies the square", press);
        row("Espansione", "Incolla", A::Button, "Incolla", "paste.*pastes the square", press);
        row("Espansione", "Ruota", A::Button, "Ruota", "mirrors the square about its main diagonal", press);
        row("Espansione", "Inverti", A::Button, "Inverti", "inverts every cell", press);
        row("Espansione", "Clear", A::Button, "Clear", "kills every cell of the square", press);
        row("Espansione", "Exit", A::Button, "Exit", "without writing.*Shortcut: Esc", press);
        row("Espansione", "OK", A::Button, "OK", "writes the square back.*Shortcut: Return", press);
        row("Espansione", "Freccia0", A::Button, "Shift up", "up by one.*Shortcut: Ctrl\\+Up", press);
        row("Espansione", "Freccia1", A::Button, "Shift down", "down by one.*Shortcut: Ctrl\\+Down", press);
        row("Espansione", "Freccia2", A::Button, "Shift left", "left by one.*Shortcut: Ctrl\\+Left", press);
        row("Espansione", "Freccia3", A::Button, "Shift right", "right by one.*Shortcut: Ctrl\\+Right", press);
        row("Espansione", "Ascissa", A::EditableText, "Ascissa", "universe column", none);

        row("Load", "", A::Dialog, "Load", "", none);
        row("Load", "Dir", A::List, "Folders", "opens a folder", none);
        row("Load", "File", A::List, "Files", "^The pattern files \\(\\.lif, \\.rle and \\.cells, and the same "
            "compressed with gzip, \\.gz\\).*loads it", none);
        row("Load", "Drive", A::ComboBox, "Drives", "drives", press);
        row("Load", "OK", A::Button, "OK", "selected file.*a kept session.*mode and count.*Shortcut: Return", press);
        row("Load", "Exit", A::Button, "Exit", "without loading.*Shortcut: Esc", press);

        row("Salva", "", A::Dialog, "Salva", "", none);
        row("Salva", "Dir", A::List, "Folders", "opens a folder", none);
        row("Salva", "Drive", A::ComboBox, "Drives", "drives", press);
        row("Salva", "Text", A::EditableText, "Nome file", "file name.*\\.lif", none);
        row("Salva", "OK", A::Button, "OK", "writes the live cells.*own \\.lif format.*Shortcut: Return", press);
        row("Salva", "Exit", A::Button, "Exit", "without saving.*Shortcut: Esc", press);
    }
    void controlsAreNamedAndExplained()
    {
        QFETCH(QString, window);
        QFETCH(QString, control);
        QFETCH(QAccessible::Role, role);
        QFETCH(QString, name);
        QFETCH(QString, description);
        QFETCH(QStringList, actions);
        QWidget *shown = open(window);
        QVERIFY(shown && shown->isVisible());
        QWidget *widget = control.isEmpty() ? shown : shown->findChild<QWidget *>(control);
        QVERIFY(widget);
        QAccessibleInterface *iface = accessible(widget);
        QVERIFY(iface && iface->isValid());
        QCOMPARE(iface->role(), role);
        QCOMPARE(iface->text(QAccessible::Name), name);
        const QString said = iface->text(QAccessible::Description);
        QVERIFY2(said.contains(QRegularExpression(description)), qPrintable(said));
        for (const QString &action : actions) {
            QVERIFY(iface->actionInterface());
            QVERIFY2(iface->actionInterface()->actionNames().contains(action),
                     qPrintable(iface->actionInterface()->actionNames().join(',')));
        }
    }

    // Every control of the four windows has a role and a name, and every
    // button, option and arrow a tooltip.
    void everyControlHasARoleANameAndATooltip_data()
    {
        QTest::addColumn<QString>("window");
        for (const char *window : {"Ondrel", "Espansione", "Load", "Salva"})
            QTest::newRow(window) << window;
    }
    void everyControlHasARoleANameAndATooltip()
    {
        QFETCH(QString, window);
        QWidget *shown = open(window);
        QVERIFY(shown && shown->isVisible());
        const QList<QWidget *> found = controls(shown);
        QVERIFY(found.size() >= 4);
        for (QWidget *widget : found) {
            QAccessibleInterface *iface = accessible(widget);
            const QString what = widget->objectName() + QStringLiteral(" (") + widget->metaObject()->className() + ')';
            QVERIFY2(iface->role() != QAccessible::Client && iface->role() != QAccessible::NoRole, qPrintable(what));
            QVERIFY2(!iface->text(QAccessible::Name).isEmpty(), qPrintable(what));
            if (qobject_cast<QAbstractButton *>(widget) || qobject_cast<ArrowImage *>(widget))
                QVERIFY2(!widget->toolTip().isEmpty(), qPrintable(what));
        }
    }

    // The universe's description follows the mode.
    void universeDescriptionTellsTheMode()
    {
        d->chooseOpenUniverse();
        QVERIFY(accessible(d->main->surface())->text(QAccessible::Description)
                    .startsWith(QStringLiteral("181 x 181 cells, open: a dead frame")));
        d->ui().clickOption(0);
        QVERIFY(accessible(d->main->surface())->text(QAccessible::Description)
                    .startsWith(QStringLiteral("181 x 181 cells, cyclic")));
    }

    // The surface's one child is the cell under the keyboard cursor: named by
    // its column, row and state (in the zoom window, the universe cell its
    // square stands for, in the square's state), and focused with the surface.
    void cursorCellIsNamedByColumnRowAndState_data()
    {
        QTest::addColumn<bool>("zoom");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("name");
        QTest::newRow("universe, start") << false << QStringList{} << "column 90, row 90, dead";
        QTest::newRow("universe, right") << false << QStringList{"Right"} << "column 91, row 90, dead";
        QTest::newRow("universe, live") << false << QStringList{"Up"} << "column 90, row 89, live";
        QTest::newRow("universe, toggled") << false << QStringList{"Space"} << "column 90, row 90, live";
        QTest::newRow("zoom, start") << true << QStringList{} << "column 90, row 90, dead";
        QTest::newRow("zoom, live") << true << QStringList{"Up"} << "column 90, row 89, live";
        QTest::newRow("zoom, toggled") << true << QStringList{"Left", "Space"} << "column 89, row 90, live";
        QTest::newRow("zoom, over the edge") << true << QStringList{"Shift+Right", "Shift+Right"}
                                             << "column 102, row 90, dead";
    }
    void cursorCellIsNamedByColumnRowAndState()
    {
        QFETCH(bool, zoom);
        QFETCH(QStringList, keys);
        QFETCH(QString, name);
        d->main->CopiaEspanso(true, 90, 89);
        QVERIFY(KeyboardDriver::tabTo(d->main->surface()));
        Surface *surface = d->main->surface();
        if (zoom) {
            KeyboardDriver::press("Return");
            surface = d->zoomSurface();
            QCOMPARE(QApplication::focusWidget(), surface);
        }
        KeyboardDriver::press(keys);
        QAccessibleInterface *iface = accessible(surface);
        QCOMPARE(iface->childCount(), 1);
        QAccessibleInterface *cell = iface->child(0);
        QVERIFY(cell && cell->isValid());
        QCOMPARE(cell->role(), QAccessible::Cell);
        QCOMPARE(cell->text(QAccessible::Name), name);
        QCOMPARE(cell->parent(), iface);
        QCOMPARE(iface->indexOfChild(cell), 0);
        QVERIFY(cell->state().focused);
        QCOMPARE(iface->focusChild(), cell);
        // Its place on the screen is the cell's, inside the outline.
        const QRect outline = surface->keyboardCursor()->outline().translated(surface->contentsRect().topLeft());
        QCOMPARE(cell->rect(), QRect(surface->mapToGlobal(outline.topLeft() + QPoint(1, 1)), outline.size() - QSize(2, 2)));
        KeyboardDriver::press("Tab");
        QVERIFY(!cell->state().focused);
        QCOMPARE(iface->focusChild(), nullptr);
    }

    // A screen reader's Press on an arrow is a click on it.
    void arrowPressActionShiftsTheSquare()
    {
        d->toggleUniverseCell(90, 90);
        d->openAt(90, 90);
        QAccessibleInterface *arrow = accessible(d->arrow(3));
        arrow->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(d->liveZoomCells(), QList<QPoint>{QPoint(13, 12)});
        QVERIFY(!d->arrow(3)->hasBorder());
    }
};

QTEST_MAIN(AccessibilityTest)
#include "test_accessibility.moc"
