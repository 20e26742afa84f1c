#include "Controls.h"

#include "ReadOut.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption, const QRect &geometry)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    return button;
}

QGroupBox *makeGroup(QWidget *parent, const char *name, const QString &caption, const QRect &geometry)
{
    auto *group = new QGroupBox(caption, parent);
    group->setObjectName(QLatin1String(name));
    group->setGeometry(geometry);
    return group;
}

QLineEdit *makeReadOut(QWidget *parent, const char *name, const QRect &geometry, const QString &text)
{
    auto *box = new ReadOut(text, parent);
    box->setObjectName(QLatin1String(name));
    box->setAccessibleName(QLatin1String(name));
    box->setGeometry(geometry);
    box->setAlignment(Qt::AlignRight);
    box->setReadOnly(true);
    box->setEnabled(false);
    return box;
}

void useSmallFont(QWidget *window)
{
    QFont small = window->font();
    small.setPixelSize(11);
    window->setFont(small);
}

void showWarning(QWidget *window, const QString &message)
{
    // The keyboard goes back where it was when the message closes: without a
    // window manager nothing else would give it back, and Ctrl+V or F6 would
    // go nowhere until a click.
    const QPointer<QWidget> active = QApplication::activeWindow();
    const QPointer<QWidget> focus = QApplication::focusWidget();
    const QPointer<QWidget> owner = window->window();
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Ondrel"), message, QMessageBox::Ok, window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QDialog::finished, box, [active, focus, owner] {
        QWidget *back = active && active->isVisible() ? active.data() : owner.data();
        if (!back || !back->isVisible())
            return;
        back->activateWindow();
        if (focus && focus->window() == back && focus->isVisible())
            focus->setFocus(Qt::ActiveWindowFocusReason);
    });
    box->open();
}
