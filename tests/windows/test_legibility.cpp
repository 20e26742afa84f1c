// What the windows show stays legible whatever the palette: the universe keeps
// its light button face under blue cells and the red frame, and the four
// read-outs, disabled, still show their text at a contrast of 4.5 : 1. Each
// case runs in Qt's light palette and in a dark one, and measures the pixels
// the widgets draw.

#include "Legibility.h"
#include "main/MainWindowDriver.h"
#include "zoom/ZoomDriver.h"

#include <QApplication>
#include <QGroupBox>
#include <QMap>
#include <QPalette>
#include <QtTest>

#include <memory>

namespace {

const QColor Blue(0, 0, 255);
const QColor Red(255, 0, 0);

// A dark palette as programs set one on Fusion: dark faces and bases, light
// text, and a grey for disabled text.
QPalette darkPalette()
{
    QPalette p;
    const QColor face(53, 53, 53), base(35, 35, 35), text(255, 255, 255), disabled(127, 127, 127);
    p.setColor(QPalette::Window, face);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, face);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, face);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::ToolTipBase, face);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, QColor(0, 0, 0));
    p.setColor(QPalette::Light, QColor(80, 80, 80));
    p.setColor(QPalette::Midlight, QColor(66, 66, 66));
    p.setColor(QPalette::Mid, QColor(40, 40, 40));
    p.setColor(QPalette::Dark, QColor(25, 25, 25));
    p.setColor(QPalette::Shadow, QColor(0, 0, 0));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    p.setColor(QPalette::Disabled, QPalette::Base, face);
    return p;
}

// The colour that fills most of the image: a widget's background.
QColor mostCommon(const QImage &image)
{
    QMap<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    return QColor::fromRgb(best);
}

// The pixel that stands out most from `background`: the core of a glyph.
QColor standsOutMost(const QImage &image, const QColor &background)
{
    QColor best = background;
    double most = 1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const double ratio = contrastRatio(c, background);
            if (ratio > most) {
                most = ratio;
                best = c;
            }
        }
    return best;
}

}  // namespace

class LegibilityTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { lightPalette_ = QApplication::palette(); }
    void cleanup()
    {
        window_.reset();
        QApplication::setPalette(lightPalette_);
    }

    void contrastRatios_data();
    void contrastRatios();
    void readOutsStayDisabledAndLegible_data();
    void readOutsStayDisabledAndLegible();
    void readOutsFollowALaterPalette();
    void universeKeepsItsLook_data();
    void universeKeepsItsLook();
    void zoomSquaresKeepTheirLook_data();
    void zoomSquaresKeepTheirLook();

private:
    QPalette paletteNamed(const QString &name) const
    {
        return name == QLatin1String("dark") ? darkPalette() : lightPalette_;
    }
    void showMainWindow(const QString &palette);

    QPalette lightPalette_;
    std::unique_ptr<Ondrel> window_;
};

void LegibilityTest::contrastRatios_data()
{
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<double>("ratio");
    QTest::newRow("black on white") << QColor(0, 0, 0) << QColor(255, 255, 255) << 21.0;
    QTest::newRow("the same") << QColor(90, 30, 200) << QColor(90, 30, 200) << 1.0;
    QTest::newRow("either order") << QColor(255, 255, 255) << QColor(0, 0, 0) << 21.0;
    QTest::newRow("disabled text of Qt's light palette") << QColor(190, 190, 190) << QColor(239, 239, 239) << 1.62;
    QTest::newRow("blue on the light face") << Blue << QColor(239, 239, 239) << 7.47;
    QTest::newRow("blue on a dark face") << Blue << QColor(53, 53, 53) << 1.43;
}

void LegibilityTest::contrastRatios()
{
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(double, ratio);
    QVERIFY2(qAbs(contrastRatio(a, b) - ratio) < 0.01, qPrintable(QString::number(contrastRatio(a, b))));
}

void LegibilityTest::showMainWindow(const QString &palette)
{
    QApplication::setPalette(paletteNamed(palette));
    window_ = std::make_unique<Ondrel>();
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void LegibilityTest::readOutsStayDisabledAndLegible_data()
{
    QTest::addColumn<QString>("palette");
    QTest::addColumn<QString>("readOut");
    for (const char *palette : {"light", "dark"})
        for (const char *name : {"Ascissa", "Ordinata", "Cellule", "Iterazioni"})
            QTest::addRow("%s %s", palette, name) << QString::fromLatin1(palette) << QString::fromLatin1(name);
}

// The coordinates show once the pointer moves over the universe; the counters show 0.
void LegibilityTest::readOutsStayDisabledAndLegible()
{
    QFETCH(QString, palette);
    QFETCH(QString, readOut);
    showMainWindow(palette);
    MainWindowDriver ui{*window_};
    ui.click("Configura");
    ui.move(100, 100);
    QLineEdit *box = ui.readOut(qPrintable(readOut));
    QVERIFY(!box->text().isEmpty());
    QVERIFY(!box->isEnabled());

    // Inside the box's frame: its background and the text on it.
    const QImage inside = box->grab().toImage().copy(box->rect().adjusted(3, 3, -3, -3));
    const QColor background = mostCommon(inside);
    const QColor text = standsOutMost(inside, background);
    const double ratio = contrastRatio(text, background);
    qInfo("%s: text %s on %s, %.2f : 1", qPrintable(QTest::currentDataTag()), qPrintable(text.name()),
          qPrintable(background.name()), ratio);
    QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1 : 1").arg(ratio, 0, 'f', 2)));
}

// A palette that comes after the window was made, as when the desktop's changes.
void LegibilityTest::readOutsFollowALaterPalette()
{
    showMainWindow(QStringLiteral("light"));
    QApplication::setPalette(darkPalette());
    QCoreApplication::processEvents();  // the widgets hear of it in posted events
    QLineEdit *box = MainWindowDriver{*window_}.readOut("Cellule");
    const QPalette p = box->palette();
    const double ratio =
        contrastRatio(p.color(QPalette::Disabled, QPalette::Text), p.color(QPalette::Disabled, QPalette::Base));
    QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1 : 1").arg(ratio, 0, 'f', 2)));
}

void LegibilityTest::universeKeepsItsLook_data()
{
    QTest::addColumn<QString>("palette");
    QTest::newRow("light") << "light";
    QTest::newRow("dark") << "dark";
}

// A light face, blue live cells on it and, in the open universe, the red frame.
void LegibilityTest::universeKeepsItsLook()
{
    QFETCH(QString, palette);
    showMainWindow(palette);
    MainWindowDriver ui{*window_};
    ui.click("Configura");
    ui.pressCell(60, 60);
    ui.clickOption(1);
    const QImage picture = ui.surface()->picture();
    const QColor face = picture.pixelColor(3 * 90 + 1, 3 * 90 + 1);
    const QColor live = picture.pixelColor(3 * 60 + 1, 3 * 60 + 1);
    const QColor frame = picture.pixelColor(1, 3 * 90 + 1);
    QCOMPARE(live, Blue);
    QCOMPARE(frame, Red);
    if (palette == QLatin1String("light"))
        QCOMPARE(face, QApplication::palette().color(QPalette::Button));
    QVERIFY2(relativeLuminance(face) > 0.5, qPrintable(face.name()));
    qInfo("%s: blue on %s, %.2f : 1", qPrintable(palette), qPrintable(face.name()), contrastRatio(live, face));
    QVERIFY(contrastRatio(live, face) >= 4.5);
}

void LegibilityTest::zoomSquaresKeepTheirLook_data()
{
    universeKeepsItsLook_data();
}

// The squares on the same light face, and the lines between them standing out from it.
void LegibilityTest::zoomSquaresKeepTheirLook()
{
    QFETCH(QString, palette);
    QApplication::setPalette(paletteNamed(palette));
    ZoomDriver d;
    QVERIFY(d.start());
    d.ui().openZoomAt(90, 90);
    const QImage picture = d.zoomSurface()->picture();
    const QColor face = picture.pixelColor(6, 6);
    const QColor line = picture.pixelColor(12, 6);
    QCOMPARE(face, d.main->surface()->background());
    QVERIFY2(relativeLuminance(face) > 0.5, qPrintable(face.name()));
    QVERIFY2(contrastRatio(line, face) >= 3, qPrintable(line.name()));
}

QTEST_MAIN(LegibilityTest)
#include "test_legibility.moc"
